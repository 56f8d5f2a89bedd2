/*
 * Verify and Write always throw, reporting that they are unavailable.
 */
#include "app/TMainForm.h"

#include <stdexcept>

void TMainForm::ReconcileLogbook(bool)
{
    throw std::runtime_error("Verify and Write are not available yet");
}
