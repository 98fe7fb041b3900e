// Which window the window manager calls active. Qt calls the program inactive as soon as none of
// its own windows has the focus, but the media engine's video window is this program's too.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <cstdint>
#include <optional>

namespace qarn {

// Whether the active window belongs to this process (by its _NET_WM_PID); nothing where the
// window system does not say (not X, a window manager that does not name the active window).
std::optional<bool> activeWindowIsOurs();

// Tells when the window manager names another window active.
class ActiveWindowWatch : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit ActiveWindowWatch(QObject* parent = nullptr);
    ~ActiveWindowWatch() override;
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

signals:
    void changed();

private:
    std::uint32_t m_root = 0;
    std::uint32_t m_atom = 0;
};

} // namespace qarn
