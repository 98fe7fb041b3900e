// What the benchmarks read of their own process.
#pragma once

#include <QFile>

namespace qarn::bench {

// Resident memory of this process in MB, from /proc/self/status; 0 when it cannot be read.
inline double residentMb() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

} // namespace qarn::bench
