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

// The welcome page's controls: its title, greeting and introduction, the
// block of the package's firmware (heading, model and version with their
// labels), the hint to go on, and the markers where the page draws its
// picture and the maker's monogram.
constexpr int kIdcWelcomeTitle = 1104;
constexpr int kIdcWelcomeGreeting = 1101;
constexpr int kIdcWelcomeIntro = 1138;
constexpr int kIdcWelcomeFirmwareHeading = 1103;
constexpr int kIdcWelcomeModelLabel = 1127;
constexpr int kIdcWelcomeModel = 1128;
constexpr int kIdcWelcomeVersionLabel = 1129;
constexpr int kIdcWelcomeVersion = 1130;
constexpr int kIdcWelcomeNextHint = 1139;
constexpr int kIdcWelcomePictureMarker = 1120;
constexpr int kIdcWelcomeLogoMarker = 1121;

// The agreement page's controls: title, introduction, the notice in its
// box with the warning icon's marker, the hint to go on.
constexpr int kIdcAgreementTitle = 1105;
constexpr int kIdcAgreementIntro = 1140;
constexpr int kIdcAgreementBox = 1114;
constexpr int kIdcAgreementIconMarker = 1131;
constexpr int kIdcAgreementNotice = 1113;
constexpr int kIdcAgreementNextHint = 1141;

// The device-list page's controls: the printers' list, title and heading,
// the refresh button, "Add Printer" with its hint, the hint to go on.
constexpr int kIdcDeviceListList = 1046;
constexpr int kIdcDeviceListTitle = 1106;
constexpr int kIdcDeviceListHeading = 1107;
constexpr int kIdcDeviceListRefresh = 1039;
constexpr int kIdcDeviceListAddHint = 1142;
constexpr int kIdcDeviceListAddPrinter = 1017;
constexpr int kIdcDeviceListNextHint = 1143;

// The update page's controls: title, the markers of the waiting animation
// and of the result picture beside the message, the group of the model and
// target-version lines with their labels, the printers' list.
constexpr int kIdcUpdateTitle = 1110;
constexpr int kIdcUpdateWaitingMarker = 1145;
constexpr int kIdcUpdateResultMarker = 1122;
constexpr int kIdcUpdateMessage = 1086;
constexpr int kIdcUpdateGroup = 1080;
constexpr int kIdcUpdateModelLabel = 1115;
constexpr int kIdcUpdateModel = 1116;
constexpr int kIdcUpdateVersionLabel = 1081;
constexpr int kIdcUpdateVersion = 1137;
constexpr int kIdcUpdateList = 1144;

// The result page's controls: heading, the icon's marker, the message.
constexpr int kIdcResultHeading = 1112;
constexpr int kIdcResultIconMarker = 1124;
constexpr int kIdcResultMessage = 1016;

// The login dialog's controls: its introduction, the printer's model and
// address with their labels, the group of the ID and password edits with
// their labels, the guide line, the error line, OK and Cancel.
constexpr int kIdcLoginIntro = 1102;
constexpr int kIdcLoginModelLabel = 1132;
constexpr int kIdcLoginModel = 1133;
constexpr int kIdcLoginAddressLabel = 1134;
constexpr int kIdcLoginAddress = 1135;
constexpr int kIdcLoginGroup = 1089;
constexpr int kIdcLoginIdLabel = 1091;
constexpr int kIdcLoginId = 1094;
constexpr int kIdcLoginPasswordLabel = 1092;
constexpr int kIdcLoginPassword = 1093;
constexpr int kIdcLoginGuide = 1136;
constexpr int kIdcLoginError = 1090;
constexpr int kIdcLoginOk = 1087;
constexpr int kIdcLoginCancel = 1088;

// The message dialog's controls.
constexpr int kIdcMessageOk = 1032;
constexpr int kIdcMessageCancel = 1033;
constexpr int kIdcMessageText = 1037;

// The wait dialog's controls.
constexpr int kIdcWaitProgress = 1027;
constexpr int kIdcWaitText = 1030;
