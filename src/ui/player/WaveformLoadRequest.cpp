/*
 * Fills the request by position, so start and end must keep the struct's field order.
 */
#include "WaveformLoadRequest.h"

namespace quorvel::ui {

WaveformLoadRequest WaveformLoadRequest::of(const Cue& cue)
{
    return {cue.id, cue.fileName, cue.normalizedTrimStart(), cue.normalizedTrimEnd()};
}

} // namespace quorvel::ui
