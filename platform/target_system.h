// The operating system this build of the launcher is for: the one place where the core chooses
// by platform. Everything else compiles both flavours and asks here which one runs.
#pragma once

namespace quillmar::platform {

enum class TargetSystem { Linux, Windows };

#ifdef _WIN32
inline constexpr TargetSystem kTargetSystem = TargetSystem::Windows;
#else
inline constexpr TargetSystem kTargetSystem = TargetSystem::Linux;
#endif

inline constexpr bool kTargetIsWindows = kTargetSystem == TargetSystem::Windows;

}  // namespace quillmar::platform
