/*
 * Manages what a session's operations hold between steps: the slot table, the parameters taken
 * from the mapping words, the ARIA cell and the engine container. CrAL_BeginOperation fills the IV
 * and the cell that the symmetric init reads. ContinueOperation and FinishOperation then move the
 * state, and each failure goes through CrAL_AbandonOperation, which drops both the container and
 * the cell.
 */
#include <cstdlib>

#include "scout/crypto/engine/Aria.h"
#include "scout/crypto/engine/CipherMillContainer.h"
#include "scout/crypto/engine/Wipe.h"
#include "scout/crypto/layer/PublicKeyOps.h"
#include "scout/crypto/layer/Session.h"
#include "scout/crypto/layer/SymmetricOps.h"

void CrAL_FillOperationSlots(CrAL_OperationSlots* slots)
{
    *slots = CrAL_OperationSlots{};
    CrAL_FillSymmetricSlots(slots);
    CrAL_FillDigestSlots(slots);
    CrAL_FillAsymmetricSlots(slots);
}

uint32_t CrAL_BeginOperation(CrAL_Session* s)
{
    s->params.symmetricMode = CrAL_Mode(s->symmetric);
    s->params.symmetricPadding = CrAL_Padding(s->symmetric);
    s->params.iv = CrAL_FixedIv;
    s->params.symmetricKeySize = CrAL_KeySizeField(s->symmetric);
    s->params.asymmetricPadding = CrAL_Padding(s->asymmetric);
    // A cell left by an earlier operation is freed, with its keys wiped, before a zeroed cell
    // whose roundKeys start null takes its place.
    CrAL_FreeAriaCell(s);
    s->engine.aria = static_cast<CrAL_AriaCell*>(std::calloc(1, sizeof(CrAL_AriaCell)));
    return s->engine.aria != nullptr ? CRAL_OK : CRAL_FUNCTION_FAILED;
}

void CrAL_FreeAriaCell(CrAL_Session* s)
{
    CrAL_AriaCell* cell = s->engine.aria;
    if (cell == nullptr)
        return;
    if (cell->roundKeys != nullptr) {
        PLUM_secureZero(cell->roundKeys, PLUM_ARIA_ROUND_KEY_BYTES);
        std::free(cell->roundKeys);
    }
    std::free(cell);
    s->engine.aria = nullptr;
}

void CrAL_AbandonOperation(CrAL_Session* s)
{
    release_CipherMillContainer(s->engine.container);
    s->engine.container = nullptr;
    CrAL_FreeAriaCell(s);
    s->state = CRAL_STATE_IDLE;
}

void CrAL_UndoInit(CrAL_Session* s)
{
    uint32_t state = s->state;
    CrAL_AbandonOperation(s);
    // Only the resources go; the state saved before abandoning is put back.
    s->state = state;
}

uint32_t CrAL_FinishOperation(CrAL_Session* s, uint32_t r, uint32_t doneState)
{
    if (r != CRAL_OK) {
        CrAL_AbandonOperation(s);
        return r;
    }
    // The container is not released here; SymmetricFinal releases its own on success.
    CrAL_FreeAriaCell(s);
    s->state = doneState;
    return CRAL_OK;
}

uint32_t CrAL_ContinueOperation(CrAL_Session* s, uint32_t r, uint32_t nextState)
{
    if (r != CRAL_OK) {
        CrAL_AbandonOperation(s);
        return r;
    }
    s->state = nextState;
    return CRAL_OK;
}
