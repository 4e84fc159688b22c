/*
 * Runs the firmware update for the sheet's selection on a worker thread, in two passes. The first
 * pass writes each record's engine input file, binds the engine if needed, has the engine
 * initialise the job and then deletes the file, storing the engine's status in the record. The
 * second pass starts every job whose status is kStatusUpdateNeeded and tells the update page,
 * which arms its time limit. Statuses go through SetRecordStatus because the page's timer reads
 * them meanwhile, and each return passes through End so the page drops its reference.
 */
#include "app/wizard/UpdateWorker.h"

#include "app/program/DebugPrint.h"
#include "app/wizard/CZELClientHelper.h"
#include "app/wizard/CZELPropertySheet.h"
#include "engine/core/EngineStatus.h"
#include "win/debug.h"
#include "win/file.h"

namespace {

// The page's mark of a printer chosen twice (over USB and the network) whose
// network entry is not updated.
constexpr int kDuplicateStatus = 27;

DWORD End(CZELPropertySheet* sheet, DWORD result)
{
    if (sheet->updatePage)
        sheet->updatePage->OnWorkerEnded();
    return result;
}

}  // namespace

DWORD WINAPI OnStartFirmwareUpgradeThread(LPVOID argument)
{
    auto* sheet = static_cast<CZELPropertySheet*>(argument);
    OutputDebugStringW(L" TesselApp OnStartFirmwareUpgradeThread() -  Start\n");
    CString configPath;
    for (auto& [key, record] : sheet->selection) {
        if (RecordStatus(*record) == kDuplicateStatus)
            continue;
        CZELClientHelper helper;
        const bool written = helper.WriteConfigXML(record, &configPath);
        if (!written || GetFileAttributesW(configPath) == INVALID_FILE_ATTRIBUTES) {
            OutputDebugStringW(L" TesselApp create Tessel config file = FAIL\n");
            if (written)
                CZELClientHelper::RemoveConfigXML(configPath);
            SetRecordStatus(*record, kStatusBadInputFile);
            // A failed input file ends the whole run with 0, so later records are neither
            // initialised nor started.
            return End(sheet, 0);
        }
        OutputDebugStringW(L" TesselApp create Tessel config file = PASS\n");
        if (!sheet->CreateEngineBinding()) {
            CZELClientHelper::RemoveConfigXML(configPath);
            SetRecordStatus(*record, kStatusBadInputFile);
            // Without an engine binding the record is marked bad input and the run ends with 5.
            return End(sheet, 5);
        }
        // The current status goes in, and the engine's status comes back through the same
        // variable.
        int status = RecordStatus(*record);
        const bool initialised = sheet->Binding()->InitFirmwareUpgrade(configPath, record->portName, &status);
        // The engine has read the job's file.
        CZELClientHelper::RemoveConfigXML(configPath);
        SetRecordStatus(*record, status);
        if (initialised)
            DebugPrintRaw(
                L"TESSELAPP initialization of firmware upgrade with selected data. PASS. Current status = %d\n",
                status);
        else
            OutputDebugStringW(L" TesselApp initialization of firmware upgrade with selected data. FAIL\n");
    }
    for (auto& [key, record] : sheet->selection) {
        // Only jobs that the first pass left needing an update are started.
        if (RecordStatus(*record) != kStatusUpdateNeeded)
            continue;
        OutputDebugStringW(L" TESSELAPP Firmware validation completed, proceeding with upgrade.\n");
        int status = RecordStatus(*record);
        const bool started = sheet->Binding()->StartFirmwareUpgrade(configPath, record->portName, &status);
        SetRecordStatus(*record, status);
        if (started) {
            OutputDebugStringW(L"TESSELAPP firmware upgrade with selected data successfully started.\n");
            if (sheet->updatePage)
                sheet->updatePage->OnUpgradeStarted(key);
        } else {
            OutputDebugStringW(L" TesselApp firmware upgrade with selected data. FAIL\n");
        }
    }
    return End(sheet, 0);
}
