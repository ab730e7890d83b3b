// The main program Z3107K (see ProgramMain.h).

#include "mainapp/ProgramMain.h"

int main(int argc, char** argv)
{
    return program_main::nRun(argc, argv);
}
