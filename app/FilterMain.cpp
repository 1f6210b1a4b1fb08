// The print server's filter: the same application, run on the job the
// server hands over.
#include "../platform/CupsFilter.h"

int main(int argc, char** argv)
{
    return AfxCupsFilterMain(argc, argv);
}
