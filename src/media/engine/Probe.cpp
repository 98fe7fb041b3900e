// The module's side of qarn-probe: opens one file as the player would, in a process of its own,
// and tells its length, so that naming a file at start costs the player neither the engine
// nor the time to load it.
#include "core/paths/PathBytes.h"
#include "media/engine/EngineDevice.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <cstdlib>

extern "C" Q_DECL_EXPORT int qarn_probe_main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The file's name arrives on standard input as the file system's bytes.
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        return 2;
    const QString fileName = qarn::pathFromBytes(in.readAll());
    EngineDevice::setNullOutputs(true);
    auto* device = new EngineDevice; // left to the process's end: no teardown to wait for
    device->setDeviceType(dtAutoSelect);
    device->setFileName(fileName);
    try {
        device->Open();
        std::printf("%lld\n", static_cast<long long>(device->Length()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        std::fflush(nullptr);
        std::_Exit(1);
    }
    std::fflush(nullptr);
    std::_Exit(0);
}
