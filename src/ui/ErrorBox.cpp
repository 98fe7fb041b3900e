// The standard error box.
#include "ui/ErrorBox.h"

#include <QApplication>
#include <QMessageBox>

#include <utility>

namespace qarn {

namespace {
ErrorBoxHook g_hook = nullptr;
ErrorBoxHook g_messageHook = nullptr;
bool g_later = false;

// Queued to the application object: the box comes once the caller has returned to the loop.
template <class F> bool postedLater(F&& show) {
    if (!g_later || !qApp)
        return false;
    QMetaObject::invokeMethod(qApp, std::forward<F>(show), Qt::QueuedConnection);
    return true;
}
// A box belongs above its owner; when one of the player's windows is kept above all others (a
// theme's choice), a box from any window would open beneath it, so it is kept above too.
void keepAboveWhereNeeded(QMessageBox& box) {
    for (const QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) {
            box.setWindowFlag(Qt::WindowStaysOnTopHint);
            return;
        }
    }
}

} // namespace

BoxesLater::BoxesLater() : m_outer(!std::exchange(g_later, true)) {}
BoxesLater::~BoxesLater() {
    if (m_outer)
        g_later = false;
}

QString standardErrorText(const QString& message) {
    if (!message.isEmpty() && message.back().isLetterOrNumber())
        return message + '.';
    return message;
}

void showStandardError(const QString& message) {
    if (postedLater([message] { showStandardError(message); }))
        return;
    const QString text = standardErrorText(message);
    if (g_hook) {
        g_hook(text);
        return;
    }
    QMessageBox box(QMessageBox::Critical, QApplication::applicationName(), text, QMessageBox::Ok,
                    QApplication::activeWindow());
    keepAboveWhereNeeded(box);
    box.exec();
}

void showMessage(const QString& text) {
    if (postedLater([text] { showMessage(text); }))
        return;
    if (g_messageHook) {
        g_messageHook(text);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), text, QMessageBox::Ok,
                    QApplication::activeWindow());
    keepAboveWhereNeeded(box);
    box.exec();
}

void setErrorBoxHook(ErrorBoxHook hook) {
    g_hook = hook;
}
void setMessageBoxHook(ErrorBoxHook hook) {
    g_messageHook = hook;
}

} // namespace qarn
