// set_vordane2022: prepares the inspection specifications of the LED inspection device.
#include "app/start_up.h"

int main(int argc, char** argv) { return vordane::RunProgram(argc, argv); }
