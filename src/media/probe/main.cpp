// qarn-probe: checks that a file opens and prints its length in milliseconds (see
// MediaDevice::OpenLater), or with --tags prints its tags (see TagReader). The work is in the
// media module.
extern "C" int qarn_probe_main(int argc, char** argv);

int main(int argc, char** argv) {
    return qarn_probe_main(argc, argv);
}
