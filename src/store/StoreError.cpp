/*
 * Visits whichever alternative the variant holds, to describe the error or to widen a decoding
 * error without changing its own type.
 */
#include "StoreError.h"

namespace quorvel {

QString FileError::description() const
{
    return message + QStringLiteral(": ") + path;
}

QString describe(const StoreError& error)
{
    return std::visit([](const auto& e) { return e.description(); }, error);
}

StoreError toStoreError(const ProjectDecodeError& error)
{
    return std::visit([](const auto& e) -> StoreError { return e; }, error);
}

} // namespace quorvel
