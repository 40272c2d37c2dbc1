#include "uninstaller/uninstall_sequence.h"

#include "ui/application.h"

int main()
{
    ui::start_application();
    return uninstaller::run_uninstaller();
}
