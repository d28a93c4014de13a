#include "shell/host_run.h"

int main(int argc, char** argv) {
  quorvel::host::run(argc, argv, nullptr);
}
