#pragma once

namespace quorvel {

// A project file flow asked for when the program starts: the desktop entry's actions
// "新規プロジェクト" (--new-project) and "プロジェクトを開く" (--open-project). The running window
// application performs it, whether this start became that application or handed the request to it.
enum class ProjectRequest { newProject, openProject };

} // namespace quorvel
