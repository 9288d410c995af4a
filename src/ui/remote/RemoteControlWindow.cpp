/*
 * Assembles a scrollable column of panels inside a separate top-level window. The constructor
 * places the fixed panels, GO guard and command log, and addSection() later slips further ones in
 * above them, counting them to know where the next belongs. Both go through makePanel(), which
 * gives a body its heading and takes it over as a child. The log list reads through a model bound
 * to the remote log in the services, so that log has to outlive the window.
 */
#include "RemoteControlWindow.h"

#include "Appearance.h"
#include "ApplicationServices.h"
#include "GoGuardSettingView.h"
#include "PlaybackCommandCore.h"
#include "RemoteCommandLogModel.h"
#include "SettingsPanel.h"
#include "SystemFont.h"

#include <QHeaderView>
#include <QLabel>
#include <QScrollArea>
#include <QTreeView>
#include <QVBoxLayout>

namespace quorvel::ui {

// Qt::Window keeps this a window of its own even when a parent is given. The guard view and the
// list start without a parent and get one when a panel or layout takes them.
RemoteControlWindow::RemoteControlWindow(ApplicationServices& services, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_content(new QWidget)
    , m_sections(new QVBoxLayout)
    , m_goGuard(new GoGuardSettingView(services.commands.goGuard(), services.settings))
    , m_commandModel(new RemoteCommandLogModel(services.commands.remoteLog(), this))
    , m_commandList(new QTreeView)
{
    setWindowTitle(QStringLiteral("リモート操作"));
    setObjectName(QStringLiteral("QuorvelPlayer.remoteControlWindow"));
    resize(defaultWidth, defaultHeight);
    setMinimumSize(520, 420);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width, and as the horizontal bar is off, nothing wider
    // can be reached by scrolling sideways.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);

    m_content->setAutoFillBackground(true);
    QPalette background = m_content->palette();
    background.setColor(QPalette::Window, Appearance::of(*this).windowBackground());
    m_content->setPalette(background);
    auto* stack = new QVBoxLayout(m_content);
    stack->setContentsMargins(18, 14, 18, 14);
    stack->setSpacing(18);
    auto* title = new QLabel(windowTitle(), m_content);
    title->setFont(SystemFont::resized(font(), 17, QFont::Bold));
    stack->addWidget(title);
    m_sections->setSpacing(18);
    stack->addLayout(m_sections, 1);

    m_sections->addWidget(makePanel(QStringLiteral("GOガード"), m_goGuard));

    m_commandList->setObjectName(QStringLiteral("remote.commandList"));
    m_commandList->setAccessibleName(QStringLiteral("最近のリモートコマンド"));
    m_commandList->setModel(m_commandModel);
    m_commandList->setRootIsDecorated(false);
    m_commandList->setUniformRowHeights(true);
    m_commandList->setAlternatingRowColors(true);
    m_commandList->setSelectionMode(QAbstractItemView::NoSelection);
    m_commandList->setFocusPolicy(Qt::NoFocus);
    m_commandList->setMinimumHeight(220);
    m_commandList->header()->setStretchLastSection(false);
    m_commandList->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Comes after the call without an index, which sets every column and would undo it, and after
    // setModel(), since the column must exist. The sender column takes the spare width while the
    // others fit their contents.
    m_commandList->header()->setSectionResizeMode(RemoteCommandLogModel::senderColumn, QHeaderView::Stretch);
    auto* empty = new QLabel(QStringLiteral("OSC、MIDI、パイプから届いたコマンドが新しい順に並びます（最大%1件）。")
                                 .arg(RemoteCommandLog::capacity));
    empty->setWordWrap(true);
    empty->setFont(SystemFont::resized(font(), 11, QFont::Normal));
    QPalette secondary = empty->palette();
    secondary.setColor(QPalette::WindowText, Appearance::of(*this).secondaryText());
    empty->setPalette(secondary);
    auto* log = new QWidget;
    auto* logColumn = new QVBoxLayout(log);
    logColumn->setContentsMargins(0, 0, 0, 0);
    logColumn->setSpacing(8);
    logColumn->addWidget(empty);
    logColumn->addWidget(m_commandList, 1);
    // Stretch is given at both levels so the log panel, not the GO guard, grows with the window.
    m_sections->addWidget(makePanel(QStringLiteral("最近のリモートコマンド"), log, 1), 1);

    scroll->setWidget(m_content);
}

QWidget* RemoteControlWindow::makePanel(const QString& heading, QWidget* body, int stretch)
{
    auto* panel = new SettingsPanel(true, m_content);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(12);
    auto* title = new QLabel(heading, panel);
    title->setFont(SystemFont::resized(font(), 13, QFont::DemiBold));
    column->addWidget(title);
    body->setParent(panel);
    column->addWidget(body, stretch);
    return panel;
}

void RemoteControlWindow::addSection(const QString& heading, QWidget* body)
{
    // The fixed panels are below the added ones, so the counter is also the insertion index: the
    // first section goes to 0, the second to 1, and the GO guard moves from 0 to 2.
    m_sections->insertWidget(m_addedSections, makePanel(heading, body));
    ++m_addedSections;
}

} // namespace quorvel::ui
