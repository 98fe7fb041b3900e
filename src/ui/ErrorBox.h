// The standard error box and the guard that turns an escaped failure into it.
#pragma once

#include <QString>

#include <exception>
#include <utility>

namespace qarn {

// The error's own text, with a full stop added when it ends in a letter or digit.
QString standardErrorText(const QString& message);

// A critical box with the application's title as caption and an OK button.
void showStandardError(const QString& message);

// A plain box with the application's title as caption and an OK button: the fixed messages.
void showMessage(const QString& text);

// While one lives, the boxes above are shown later, from the event loop, instead of at once: a
// caller that must answer first (a bus call's reply, a drop's finish) is not held by a box.
class BoxesLater {
public:
    BoxesLater();
    ~BoxesLater();
    BoxesLater(const BoxesLater&) = delete;
    BoxesLater& operator=(const BoxesLater&) = delete;

private:
    bool m_outer;
};

// Tests replace the boxes with recorders; nullptr restores them.
using ErrorBoxHook = void (*)(const QString& text);
void setErrorBoxHook(ErrorBoxHook hook);
void setMessageBoxHook(ErrorBoxHook hook);

// Runs a handler; a failure that escapes it is shown in the standard error box and the
// program goes on.
template <class F> void guarded(F&& f) {
    try {
        std::forward<F>(f)();
    } catch (const std::exception& e) {
        showStandardError(QString::fromUtf8(e.what()));
    } catch (...) {
        showStandardError(QString());
    }
}

} // namespace qarn
