/*
 * Holds the wizard's result code in one atomic, so any thread may read or set it; it starts at 0.
 */
#include "app/wizard/WizardResult.h"

#include <atomic>

namespace {

std::atomic<int> gWizardResultCode{0};

}  // namespace

int GetWizardResultCode()
{
    return gWizardResultCode.load();
}

void SetWizardResultCode(int code)
{
    gWizardResultCode.store(code);
}
