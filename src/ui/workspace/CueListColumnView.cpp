/*
 * Builds the cue list column and keeps it in step with the project store and the player. Their
 * signals lead to three refresh methods: one brings the model to the project's cues, one sets the
 * delete button and one marks the sounding row. The list view and the row delegate are given the
 * same model. Button clicks change nothing here; they are passed on as this widget's own signals.
 * The column keeps no copy of the selection or the playing state, but asks the store and the
 * player at each refresh.
 */
#include "CueListColumnView.h"

#include "Appearance.h"
#include "AudioPlaybackController.h"
#include "CueDeletion.h"
#include "CueListModel.h"
#include "CueListView.h"
#include "CueProjectStore.h"
#include "CueRowDelegate.h"
#include "ElidedLabel.h"
#include "EmptyStateView.h"
#include "IconCatalogue.h"
#include "PlaybackCommandCore.h"
#include "PlaybackSession.h"
#include "SystemFont.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvel::ui {

namespace {

QToolButton* headerButton(const QString& objectName, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setAutoRaise(true);
    button->setIconSize(QSize(18, 18));
    button->setFixedSize(26, 26);
    return button;
}

} // namespace

// Members are initialised in declaration order, so the model exists before the list that takes a
// reference to it. The list and the notice get no parent here; the stacked layout below hands them
// to its widget.
CueListColumnView::CueListColumnView(PlaybackCommandCore& commands, QWidget* parent)
    : QWidget(parent)
    , m_store(commands.session().store())
    , m_player(commands.session().player())
    , m_model(new CueListModel(this))
    , m_list(new CueListView(commands, *m_model))
    , m_emptyState(new EmptyStateView(QStringLiteral("waveform"), QStringLiteral("音源がありません"),
                                      QStringLiteral("音源を追加してください")))
    , m_addButton(headerButton(QStringLiteral("addCueButton"), this))
    , m_deleteButton(headerButton(QStringLiteral("deleteCueButton"), this))
{
    setObjectName(QStringLiteral("cueListColumn"));
    // A view doesn't own its delegate; the parent passed here is what deletes it with the list.
    m_list->setItemDelegate(new CueRowDelegate(*m_model, m_list));

    auto* title = new ElidedLabel;
    title->setObjectName(QStringLiteral("cueListTitle"));
    title->setText(QStringLiteral("音源一覧"));
    title->setFont(SystemFont::font(16, QFont::Bold));
    title->setMinimumScaleFactor(0.8);
    m_addButton->setToolTip(QStringLiteral("音源を追加"));
    m_addButton->setAccessibleName(QStringLiteral("音源を追加"));
    connect(m_addButton, &QToolButton::clicked, this, &CueListColumnView::importRequested);
    connect(m_deleteButton, &QToolButton::clicked, this, &CueListColumnView::deleteRequested);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(12, 14, 12, 14);
    header->setSpacing(6);
    header->addWidget(title, 1);
    header->addWidget(m_addButton);
    header->addWidget(m_deleteButton);

    auto* divider = new QFrame;
    divider->setObjectName(QStringLiteral("cueListDivider"));
    divider->setFixedHeight(1);
    // The frame draws no shape of its own, so the line shows only through this fill, in the Window
    // colour set by applyColours.
    divider->setAutoFillBackground(true);

    auto* listArea = new QWidget;
    auto* stack = new QStackedLayout(listArea);
    // The default mode shows one page at a time and would hide the list whenever the notice is up.
    stack->setStackingMode(QStackedLayout::StackAll);
    stack->addWidget(m_list);
    stack->addWidget(m_emptyState);
    // The first page added is the current one and lies on top, so the notice has to be raised
    // above the list.
    m_emptyState->raise();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(header);
    column->addWidget(divider);
    column->addWidget(listArea, 1);

    auto applyColours = [this, divider] {
        const Appearance appearance = Appearance::of(*this);
        QPalette palette = divider->palette();
        palette.setColor(QPalette::Window, appearance.separator());
        divider->setPalette(palette);
        m_addButton->setIcon(IconCatalogue::icon(QStringLiteral("plus"), appearance.primaryText()));
        m_deleteButton->setIcon(IconCatalogue::icon(QStringLiteral("trash"), appearance.primaryText()));
    };
    applyColours();

    connect(&m_store, &CueProjectStore::projectChanged, this, &CueListColumnView::projectChanged);
    connect(&m_store, &CueProjectStore::selectedCueIDChanged, this, [this] {
        m_list->showStoreSelection();
        updateDeleteButton();
    });
    connect(&m_player, &AudioPlaybackController::isPlayingChanged, this, [this] {
        updatePlayingRow();
        updateDeleteButton();
    });
    connect(&m_player, &AudioPlaybackController::currentCueIDChanged, this, [this] {
        updatePlayingRow();
        updateDeleteButton();
    });
    // The signals report only later changes, so the present state is fetched once here;
    // projectChanged also sets the delete button.
    projectChanged();
    updatePlayingRow();
}

CueListColumnView::~CueListColumnView() = default;

void CueListColumnView::projectChanged()
{
    // The rows come first: the empty check counts them, and the store's selection can only be
    // shown on rows that exist.
    m_model->synchronize(m_store.project().cues);
    m_emptyState->setVisible(m_model->rowCount() == 0);
    m_list->showStoreSelection();
    updateDeleteButton();
}

void CueListColumnView::updateDeleteButton()
{
    const std::optional<QUuid> selected = m_store.selectedCueID();
    m_deleteButton->setEnabled(CueDeletion::canDeleteCue(selected, m_player.currentCueID(), m_player.isPlaying()));
    const QString help = CueDeletion::helpText(selected, m_player.currentCueID(), m_player.isPlaying());
    m_deleteButton->setToolTip(help);
    m_deleteButton->setAccessibleName(help);
}

void CueListColumnView::updatePlayingRow()
{
    // A cue that is current but not playing gives no id, so stopping clears the mark from its row.
    m_model->setPlayingCueID(m_player.isPlaying() ? m_player.currentCueID() : std::nullopt);
}

} // namespace quorvel::ui
