// The program's entry: the arguments go to the framework, which runs the
// application and gives back the exit status.
#include "../platform/CWinApp.h"

int main(int argc, char** argv)
{
    return AfxWinMain(argc, argv);
}
