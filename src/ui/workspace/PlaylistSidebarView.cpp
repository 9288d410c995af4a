/*
 * Shows the store's playlists and the active one's name, and turns clicks and typing into calls on
 * the store. Changes run in a loop: a handler calls the store or the player changes, their signals
 * call refresh(), and refresh() rebuilds the rows, the name and the delete button from their
 * current state. The view itself keeps only whether a rename is open, which setRenaming() turns
 * into the visible page and the button's text. Typed text goes to whichever playlist is active, so
 * a playlist has to be selected before its name is opened.
 */
#include "PlaylistSidebarView.h"

#include "Appearance.h"
#include "AudioPlaybackController.h"
#include "CueProjectStore.h"
#include "ElidedLabel.h"
#include "IconCatalogue.h"
#include "PlaylistListModel.h"
#include "PlaylistListView.h"
#include "SystemFont.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvel::ui {

namespace {

QToolButton* smallButton(const QString& objectName, const QString& help, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setAutoRaise(true);
    button->setIconSize(QSize(16, 16));
    button->setFixedSize(24, 24);
    button->setToolTip(help);
    button->setAccessibleName(help);
    return button;
}

} // namespace

// m_list is built from *m_model, so m_model must stay declared before it in the class. The widgets
// created here without a parent get one when they are added to the stack or when their layout is
// installed on this view.
PlaylistSidebarView::PlaylistSidebarView(CueProjectStore& store, AudioPlaybackController& player, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_player(player)
    , m_model(new PlaylistListModel(this))
    , m_list(new PlaylistListView(store, *m_model))
    , m_addButton(smallButton(QStringLiteral("addPlaylistButton"), QStringLiteral("プレイリストを追加"), this))
    , m_deleteButton(
          smallButton(QStringLiteral("deletePlaylistButton"), QStringLiteral("選択中のプレイリストを削除"), this))
    , m_nameStack(new QStackedWidget)
    , m_nameLabel(new ElidedLabel)
    , m_nameField(new QLineEdit)
    , m_renameButton(new QPushButton)
{
    setObjectName(QStringLiteral("playlistSidebar"));
    const Appearance appearance = Appearance::of(*this);

    auto* title = new ElidedLabel;
    title->setObjectName(QStringLiteral("playlistSidebarTitle"));
    title->setText(QStringLiteral("プレイリスト"));
    title->setFont(SystemFont::font(13, QFont::DemiBold));
    title->setMinimumScaleFactor(0.75);
    m_addButton->setIcon(IconCatalogue::icon(QStringLiteral("plus"), appearance.primaryText()));
    m_deleteButton->setIcon(IconCatalogue::icon(QStringLiteral("trash"), appearance.primaryText()));
    auto* header = new QHBoxLayout;
    header->setContentsMargins(10, 14, 10, 14);
    header->setSpacing(6);
    header->addWidget(title, 1);
    header->addWidget(m_addButton);
    header->addWidget(m_deleteButton);

    auto* caption = new QLabel(QStringLiteral("プレイリスト名"));
    caption->setFont(SystemFont::font(10, QFont::Bold));
    QPalette captionPalette = caption->palette();
    captionPalette.setColor(QPalette::WindowText, appearance.secondaryText());
    caption->setPalette(captionPalette);

    m_nameLabel->setObjectName(QStringLiteral("playlistName"));
    m_nameLabel->setFont(SystemFont::font(16, QFont::DemiBold));
    m_nameField->setObjectName(QStringLiteral("playlistNameField"));
    m_nameField->setPlaceholderText(QStringLiteral("プレイリスト名"));
    m_nameField->setFont(SystemFont::font(15, QFont::DemiBold));
    m_nameStack->addWidget(m_nameLabel);
    m_nameStack->addWidget(m_nameField);
    // Pinned to the field's height, so the row keeps its size whether the label or the field is
    // showing.
    m_nameStack->setFixedHeight(m_nameField->sizeHint().height());
    m_renameButton->setObjectName(QStringLiteral("renamePlaylistButton"));
    m_renameButton->setFont(SystemFont::font(12));
    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(6);
    nameRow->addWidget(m_nameStack, 1);
    nameRow->addWidget(m_renameButton);

    auto* nameBlock = new QVBoxLayout;
    nameBlock->setContentsMargins(10, 0, 10, 0);
    nameBlock->setSpacing(6);
    nameBlock->addWidget(caption);
    nameBlock->addLayout(nameRow);

    auto* listPadding = new QHBoxLayout;
    listPadding->setContentsMargins(8, 0, 8, 0);
    listPadding->addWidget(m_list);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addLayout(header);
    column->addLayout(nameBlock);
    column->addLayout(listPadding, 1);

    connect(m_addButton, &QToolButton::clicked, this, [this] {
        // The rename is closed before the store changes, so the field is not left open on a
        // different playlist.
        endRenaming();
        m_store.createPlaylist();
    });
    connect(m_deleteButton, &QToolButton::clicked, this, [this] {
        endRenaming();
        m_store.deleteActivePlaylist();
    });
    connect(m_renameButton, &QPushButton::clicked, this, [this] {
        // One button opens and closes the rename; with no active playlist there is nothing to open
        // and the click does nothing.
        if (m_isRenaming)
            endRenaming();
        else if (m_store.project().activePlaylistID)
            beginRenamingPlaylist(*m_store.project().activePlaylistID);
    });
    // textEdited comes from the user's typing and not from setText(), so refresh() filling the
    // field does not return here as a rename. Each edit reaches the store at once, which is why
    // ending a rename has no text left to commit.
    connect(m_nameField, &QLineEdit::textEdited, this, [this](const QString& text) { m_store.renameActivePlaylist(text); });
    connect(m_nameField, &QLineEdit::returnPressed, this, &PlaylistSidebarView::endRenaming);
    connect(m_list, &PlaylistListView::rowClicked, this, [this](const QUuid& id) {
        endRenaming();
        // A click on the playlist that is already active ends a rename but does not select it
        // again. With no active playlist the empty optional differs from every id, so the click
        // selects.
        if (m_store.project().activePlaylistID != id)
            m_store.selectPlaylist(id);
    });
    connect(m_list, &PlaylistListView::rowDoubleClicked, this, &PlaylistSidebarView::beginRenamingPlaylist);

    connect(&m_store, &CueProjectStore::projectChanged, this, &PlaylistSidebarView::refresh);
    connect(&m_player, &AudioPlaybackController::isPlayingChanged, this, &PlaylistSidebarView::refresh);
    // The loaded cue is not shown in the rows, but canDeleteActivePlaylist() depends on it.
    connect(&m_player, &AudioPlaybackController::currentCueIDChanged, this, &PlaylistSidebarView::refresh);
    connect(&m_player, &AudioPlaybackController::playbackPlaylistIDChanged, this, &PlaylistSidebarView::refresh);
    setRenaming(false);
    refresh();
}

PlaylistSidebarView::~PlaylistSidebarView() = default;

void PlaylistSidebarView::beginRenamingPlaylist(const QUuid& playlistID)
{
    // Selection comes first, because renameActivePlaylist() is given no id and would otherwise
    // rename the previously active playlist.
    if (m_store.project().activePlaylistID != playlistID)
        m_store.selectPlaylist(playlistID);
    setRenaming(true);
    // The rename may have ended before the timer fires, so m_isRenaming is checked again;
    // otherwise the focus would go to a field that is no longer showing.
    QTimer::singleShot(0, m_nameField, [field = QPointer<QLineEdit>(m_nameField), this] {
        if (field && m_isRenaming)
            field->setFocus(Qt::OtherFocusReason);
    });
}

void PlaylistSidebarView::endRenaming()
{
    // Focus is given up while the field is still the visible page, since Qt passes the focus of a
    // widget being hidden on to another one.
    if (m_nameField->hasFocus())
        m_nameField->clearFocus();
    setRenaming(false);
}

void PlaylistSidebarView::setRenaming(bool renaming)
{
    m_isRenaming = renaming;
    // The branches have different pointer types; casting one to QWidget* gives the conditional a
    // common type.
    m_nameStack->setCurrentWidget(renaming ? static_cast<QWidget*>(m_nameField) : m_nameLabel);
    m_renameButton->setText(renaming ? QStringLiteral("完了") : QStringLiteral("名称変更"));
    refresh();
}

bool PlaylistSidebarView::canDeleteActivePlaylist() const
{
    const CueProject& project = m_store.project();
    if (project.playlists.size() <= 1)
        return false;
    // A loaded cue blocks deletion even while it is not playing. This is stricter than the speaker
    // mark in refresh(), which also needs isPlaying().
    return !(m_player.currentCueID() && m_player.playbackPlaylistID() == project.activePlaylistID);
}

void PlaylistSidebarView::refresh()
{
    const CueProject& project = m_store.project();
    QList<PlaylistListModel::Row> rows;
    rows.reserve(project.playlists.size());
    for (const CuePlaylist& playlist : project.playlists)
        rows.append({playlist.id, playlist.name, project.activePlaylistID == playlist.id,
                     m_player.isPlaying() && m_player.playbackPlaylistID() == playlist.id});
    m_model->synchronize(rows);

    const QString name = m_store.activePlaylistName();
    m_nameLabel->setText(name);
    // setText() moves the cursor to the end. While the user types in the middle of a name, the
    // store's change signal leads back here with the same text, and leaving the field alone keeps
    // the cursor in place.
    if (m_nameField->text() != name)
        m_nameField->setText(name);
    m_deleteButton->setEnabled(canDeleteActivePlaylist());
}

} // namespace quorvel::ui
