// The start-up's media steps while they are pending: what waits for them, and when they run.
#pragma once

#include <QString>
#include <QStringList>

namespace qarn {

// The steps of a file that plays at once run when both the window is up and the media module
// has loaded, whichever comes second, unless a close took them over first. Until the steps are
// done, forwarded commands are held; while the module loads, so is a press of Play.
class StartupPending {
public:
    // A file that plays at once: its steps wait for the media module as well as the window.
    void awaitEngine() { m_engineLoading = true; }
    // From here until finish() the steps are pending.
    void begin() { m_pending = true; }

    bool pending() const { return m_pending; }
    bool engineLoading() const { return m_engineLoading; }

    // True when this is the second of the two and the steps are to run now.
    bool windowUp();
    bool engineLoaded();

    // Each true when held, to be carried out once the steps are done.
    bool holdPlay();
    bool holdCommand(const QString& text);

    // What a close does first, so the settings written then hold what the start-up would have
    // left: the steps themselves, waiting for the module, or only what was held.
    enum class AtClose { Nothing, RunSteps, Finish };
    AtClose close();

    // The steps are done. What was held, to be carried out in this order: Play, then the
    // commands as they came.
    struct Held {
        bool play = false;
        QStringList commands;
    };
    Held finish();

private:
    bool takeSteps();

    bool m_pending = false;
    bool m_engineLoading = false;
    bool m_engineLoaded = false;
    bool m_windowUp = false;
    bool m_playHeld = false;
    QStringList m_commands;
};

} // namespace qarn
