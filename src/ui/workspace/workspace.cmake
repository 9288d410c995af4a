target_sources(quorvel_ui PRIVATE
  workspace/ContentView.cpp
  workspace/CueDeletion.cpp
  workspace/CueListColumnView.cpp
  workspace/CueListDrop.cpp
  workspace/CueListModel.cpp
  workspace/CueListView.cpp
  workspace/CueRowDelegate.cpp
  workspace/CueRowLayout.cpp
  workspace/ElidedLabel.cpp
  workspace/InspectorMeterRule.cpp
  workspace/PlaylistListModel.cpp
  workspace/PlaylistListView.cpp
  workspace/PlaylistRowDelegate.cpp
  workspace/PlaylistSidebarView.cpp
  workspace/WidthResizeDivider.cpp
  workspace/WidthResizeDrag.cpp
  workspace/WorkspaceColumnLayout.cpp
  workspace/WorkspaceSessionState.cpp
  # The player area is the workspace's column; its sections come from the player folder.
  player/PlayerAreaView.cpp
)
