// The start-up's pending steps and what waits for them.
#include "core/command/StartupPending.h"

#include <utility>

namespace qarn {

// Gives the steps to exactly one caller. Only the first call made while the module is awaited
// returns true and clears the flag; every later call, and any call when awaitEngine() was never
// made, returns false.
bool StartupPending::takeSteps() {
    return std::exchange(m_engineLoading, false);
}

// Of windowUp() and engineLoaded(), whichever is called second runs the steps, unless close() took
// them first.
bool StartupPending::windowUp() {
    m_windowUp = true;
    return m_engineLoaded && takeSteps();
}

bool StartupPending::engineLoaded() {
    m_engineLoaded = true;
    return m_windowUp && takeSteps();
}

// Play is held only while the module loads; otherwise the caller carries it out at once.
bool StartupPending::holdPlay() {
    if (!m_engineLoading)
        return false;
    m_playHeld = true;
    return true;
}

bool StartupPending::holdCommand(const QString& text) {
    if (!m_pending)
        return false;
    m_commands << text;
    return true;
}

StartupPending::AtClose StartupPending::close() {
    if (takeSteps())
        return AtClose::RunSteps;
    return m_pending ? AtClose::Finish : AtClose::Nothing;
}

StartupPending::Held StartupPending::finish() {
    m_pending = false;
    return {std::exchange(m_playHeld, false), std::exchange(m_commands, {})};
}

} // namespace qarn
