// A request and, after SNMPManager::get, its answer: the bindings in request
// order with the values the agent gave, and the agent's error status.
#pragma once

#include <vector>

#include "VarBind.h"

class VORSNMP_API ReqRespPDU {
public:
    ReqRespPDU();
    virtual ~ReqRespPDU();

    // Copies count bindings; the caller keeps (and frees) its own.
    void setVarBindList(const VarBind* list, int count);
    int getVarBindCount() const;
    // The binding at index; outside the list, an empty binding.
    VarBind& getVarBind(int index);
    // The agent's error status and index of the last answer (0: none).
    int getErrorStatus() const;
    int getErrorIndex() const;

private:
    friend class SNMPManager;
    std::vector<VarBind> bindings_;
    VarBind none_;
    int errorStatus_ = 0;
    int errorIndex_ = 0;
};
