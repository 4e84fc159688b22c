// The ids of TesselApp's own resources (app/resources/resources.txt): the
// wizard's pages and dialogs with their controls, its strings and icons.
#pragma once

// Dialog templates.
constexpr unsigned kIddWelcome = 131;
constexpr unsigned kIddAgreement = 129;
constexpr unsigned kIddDeviceList = 165;
constexpr unsigned kIddMessage = 172;
constexpr unsigned kIddLogin = 235;
constexpr unsigned kIddWait = 155;
constexpr unsigned kIddUpdate = 225;
constexpr unsigned kIddResult = 145;
constexpr unsigned kIddResultPage = kIddResult;

// The sheet's caption and the program's icon (16 and 32 pixels).
constexpr unsigned kIdsSheetCaption = 131;
constexpr unsigned kIdiProgram = 246;

// The message dialog's controls.
constexpr int kIdcMessageOk = 1032;
constexpr int kIdcMessageCancel = 1033;
constexpr int kIdcMessageText = 1037;

// The wait dialog's controls.
constexpr int kIdcWaitProgress = 1027;
constexpr int kIdcWaitText = 1030;
