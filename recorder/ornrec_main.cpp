// The recorder ORNREC: started at every log-on, without a visible window.
#include "recorder/run_sequence.h"
#include "ui/application.h"

int main()
{
    ui::start_application();
    return recorder::run_recorder();
}
