#pragma once

class QSettings;

namespace quorvel {
class AudioPlaybackController;
class CueProjectStore;
class KeyboardShortcutPreferences;
class PlaybackCommandCore;
class PlaybackCommandState;
class PlaybackScheduler;
class PlaybackSession;
} // namespace quorvel

namespace quorvel::ui {

class UserPrompts;

// The long-lived objects of the process that every window and menu shares. One set exists,
// created by the application at start; every member outlives the windows.
struct ApplicationServices {
    CueProjectStore& store;
    // Read for what sounds; commands and the player's following of edits go through the session.
    AudioPlaybackController& player;
    PlaybackSession& session;
    // Every playback command of the windows (keys, menus, transport buttons) goes through it with
    // its source, as the remote controls' do; the keyboard flash follows it.
    PlaybackCommandCore& commands;
    PlaybackCommandState& commandState;
    KeyboardShortcutPreferences& shortcutPreferences;
    UserPrompts& prompts;
    // Every delay of the windows (flash, menu cleanup, full screen) runs on it.
    PlaybackScheduler& scheduler;
    // The user settings (display settings; the bindings live in shortcutPreferences).
    QSettings& settings;
};

} // namespace quorvel::ui
