// Pseudo file systems and trees.
#include "core/paths/FileSystems.h"

#include <QByteArray>
#include <QList>

namespace qarn {

bool isPseudoFileSystem(QByteArrayView type) {
    // Exact, case-sensitive match on the type field; a type with a subtype such as
    // "fuse.something" does not match.
    static const char* const kPseudo[] = {
        "proc",      "sysfs",       "devtmpfs", "devpts",    "cgroup",     "cgroup2", "debugfs",
        "tracefs",   "securityfs",  "pstore",   "bpf",       "configfs",   "fusectl", "mqueue",
        "hugetlbfs", "binfmt_misc", "efivarfs", "selinuxfs", "rpc_pipefs", "nsfs",    "nfsd"};
    for (const char* p : kPseudo)
        if (type == p)
            return true;
    return false;
}

// A line reads "id parent major:minor root mountpoint options [optional...] - type source ...".
QSet<DeviceNumber> pseudoFileSystemDevices(QByteArrayView mountInfo) {
    QSet<DeviceNumber> devices;
    // The kernel escapes spaces inside mountinfo paths, so splitting on " " keeps every field in
    // its place.
    for (const QByteArray& line : mountInfo.toByteArray().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        // The optional fields vary in number, so the type is found just after the "-" separator,
        // not at a fixed index.
        const qsizetype dash = fields.indexOf("-");
        if (fields.size() < 3 || dash < 0 || dash + 1 >= fields.size() ||
            !isPseudoFileSystem(fields[dash + 1]))
            continue;
        // Field 2 is "major:minor"; both must parse, with exactly two parts, or the line is
        // skipped.
        const QList<QByteArray> numbers = fields[2].split(':');
        bool okMajor = false;
        bool okMinor = false;
        const quint32 major = numbers.value(0).toUInt(&okMajor);
        const quint32 minor = numbers.value(1).toUInt(&okMinor);
        // A device mounted at several places appears once in the set.
        if (numbers.size() == 2 && okMajor && okMinor)
            devices.insert({major, minor});
    }
    return devices;
}

bool isInsideTree(QStringView root, QStringView path) {
    // Root "/" is a special case, since appending "/" to it would ask for "//".
    if (root == u"/")
        return path.startsWith(u'/');
    // The boundary check keeps siblings out: root "/media/a" holds "/media/a/x" but not
    // "/media/ab".
    return path == root ||
           (path.startsWith(root) && path.size() > root.size() && path[root.size()] == u'/');
}

} // namespace qarn
