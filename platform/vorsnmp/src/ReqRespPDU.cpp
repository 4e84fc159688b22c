/*
 * Holds a request's variable bindings together with the error status and index that
 * SNMPManager::get fills in, and replacing the list resets both error fields.
 */
#include "ReqRespPDU.h"

ReqRespPDU::ReqRespPDU() = default;

ReqRespPDU::~ReqRespPDU() = default;

void ReqRespPDU::setVarBindList(const VarBind* list, int count)
{
    bindings_.clear();
    if (list && count > 0)
        bindings_.assign(list, list + count);
    errorStatus_ = 0;
    errorIndex_ = 0;
}

int ReqRespPDU::getVarBindCount() const
{
    return static_cast<int>(bindings_.size());
}

VarBind& ReqRespPDU::getVarBind(int index)
{
    // An out-of-range index hands back the freshly reset spare none_, so a write through it never
    // reaches the list.
    if (index < 0 || static_cast<size_t>(index) >= bindings_.size()) {
        none_ = VarBind();  // whatever a caller wrote into it before
        return none_;
    }
    return bindings_[static_cast<size_t>(index)];
}

int ReqRespPDU::getErrorStatus() const
{
    return errorStatus_;
}

int ReqRespPDU::getErrorIndex() const
{
    return errorIndex_;
}
