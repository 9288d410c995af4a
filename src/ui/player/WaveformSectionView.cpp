/*
 * Keeps a waveform and its time scale showing the selected cue. Store signals lead to
 * displayedCueChanged(), which records the displayed cue in m_request and starts or cancels a load
 * in the model; the model's signals then carry samples and loading state to the waveform. Player
 * signals just move the progress. Progress and seeking both take their cue from m_request, so it
 * has to be current before either runs.
 */
#include "WaveformSectionView.h"

#include "ApplicationServices.h"
#include "AudioPlaybackController.h"
#include "CueProjectStore.h"
#include "WaveformModel.h"
#include "WaveformTimeScaleView.h"
#include "WaveformView.h"

namespace quorvel::ui {

WaveformSectionView::WaveformSectionView(ApplicationServices& services, WaveformModel& model, QWidget* parent)
    : DesignScaledContainer(sectionDesignHeight, parent)
    , m_services(services)
    , m_model(model)
    , m_waveform(new WaveformView(services.scheduler, this))
    , m_timeScale(new WaveformTimeScaleView(this))
{
    setPlacement([this](const QSizeF& designSize) {
        return std::vector<Placement>{
            {m_waveform, QRectF(0, 0, designSize.width(), waveformHeight)},
            {m_timeScale, QRectF(0, waveformHeight + spacing, designSize.width(), timeScaleHeight)},
        };
    });

    CueProjectStore& store = services.store;
    AudioPlaybackController& player = services.player;
    connect(&store, &CueProjectStore::selectedCueIDChanged, this, &WaveformSectionView::displayedCueChanged);
    connect(&store, &CueProjectStore::projectChanged, this, &WaveformSectionView::displayedCueChanged);
    for (auto signal : {&AudioPlaybackController::currentCueIDChanged, &AudioPlaybackController::currentTimeChanged,
                        &AudioPlaybackController::durationChanged,
                        &AudioPlaybackController::pendingSeekProgressChanged})
        connect(&player, signal, this, &WaveformSectionView::updateProgress);
    connect(&model, &WaveformModel::samplesChanged, this, [this] { m_waveform->setSamples(m_model.samples()); });
    connect(&model, &WaveformModel::isLoadingChanged, this, [this] { m_waveform->setLoading(m_model.isLoading()); });
    connect(m_waveform, &WaveformView::seekRequested, this, &WaveformSectionView::seek);

    // The model belongs to the window and may already hold samples, so its state is copied once.
    // The cue comes last, when the connections above can pass on what its load emits.
    m_waveform->setSamples(model.samples());
    m_waveform->setLoading(model.isLoading());
    displayedCueChanged();
}

void WaveformSectionView::displayedCueChanged()
{
    const std::optional<Cue> cue = m_services.store.selectedCue();
    m_timeScale->setDuration(cue ? cue->effectiveDuration() : 0.0);
    std::optional<WaveformLoadRequest> request;
    if (cue)
        request = WaveformLoadRequest::of(*cue);
    // A project change can leave the request equal, such as an edit to another cue; it then
    // refreshes duration and progress without restarting the load. m_request is stored before
    // updateProgress(), which reads it.
    const bool requestChanged = request != m_request;
    m_request = request;
    updateProgress();
    if (!requestChanged)
        return;
    // Reached when a selection has just gone. With none from the start, both requests are empty
    // and equal, so nothing is cancelled.
    if (!cue) {
        m_model.cancel();
        return;
    }
    // An untrimmed cue asks for the whole file, which the model also keeps on disk.
    const QString path = m_services.store.audioPath(*cue);
    if (cue->hasTrim())
        m_model.load(path, cue->normalizedTrimStart(), cue->normalizedTrimEnd());
    else
        m_model.load(path, 0.0, std::nullopt);
}

void WaveformSectionView::updateProgress()
{
    m_waveform->setProgress(m_request ? m_services.player.waveformProgress(m_request->cueID) : 0.0);
}

void WaveformSectionView::seek(double fraction)
{
    // With no request there is no cue to address, so the click is dropped.
    if (m_request)
        m_services.player.seekFromWaveform(m_request->cueID, fraction);
}

} // namespace quorvel::ui
