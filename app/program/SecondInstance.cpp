/*
 * Looks up the "already running" message and caption for a language code in a fixed table of rows,
 * each holding a code, a message and a caption.
 */
#include "app/program/SecondInstance.h"

namespace {

// One language: a two-letter code, compared without case, and the two texts that
// GetSecondInstanceText copies out.
struct SecondInstanceRow {
    const wchar_t* code;
    const wchar_t* message;
    const wchar_t* caption;
};

// The first row is the English one, for every code the table lacks.
constexpr SecondInstanceRow kRows[] = {
    {L"EN", L"Halvern Printer Firmware Update is already running in the system.", L"Halvern Printer Firmware Update"},
    {L"AB", L"تحديث البرنامج الثابت لطابعة Halvern قيد التشغيل في النظام.",
     L"أداة ترقية البرنامج الثابت في طابعة Halvern"},
    {L"BP", L"A atualização do firmware da impressora Halvern já está sendo executada no sistema.",
     L"Utilitário de atualização de firmware da impressora Halvern"},
    {L"CP", L"Halvern 打印机固件更新已经在系统中运行。", L"Halvern 打印机固件升级实用程序"},
    {L"CT", L"系統正在執行 Halvern 印表機韌體更新。", L"Halvern 印表機韌體升級公用程式"},
    {L"CZ", L"Aktualizace firmwaru tiskárny Halvern je již v systému spuštěna.",
     L"Nástroj pro upgrade firmwaru tiskárny Halvern"},
    {L"DN", L"Halvern-printerfirmwareopdateringen kører allerede på systemet.", L"Halvern-printerfirmwareopdateringen"},
    {L"DT", L"Firmware-update voor Halvern Printer wordt al uitgevoerd op het systeem.",
     L"Firmware-upgradehulpprogramma voor Halvern-printers"},
    {L"EL", L"Η Ενημέρωση υλικολογισμικού εκτυπωτή Halvern εκτελείται ήδη στο σύστημα.",
     L"Βοηθητικό πρόγραμμα αναβάθμισης υλικολογισμικού εκτυπωτή Halvern"},
    {L"FI", L"Halvern-tulostimen laiteohjelmiston päivitys on jo käynnissä jäjestelmässä.",
     L"Halvern-tulostimen laiteohjelmiston päivitykseen"},
    {L"FN", L"Mise à jour du micrologiciel d'imprimante Halvern est déjà en cours d'exécution sur le système.",
     L"Utilitaire de mise à niveau du logiciel d'imprimante Halvern"},
    {L"GR", L"Das Programm für Firmware-Update für Drucker von Halvern wird bereits auf dem System ausgeführt.",
     L"Upgrade-Dienstprogramm für Firmware für Drucker von Halvern"},
    {L"HB", L"עדכון קושחת מדפסת של Halvern פועל כבר במערכת.כבר פועלת במערכת",
     L"תכנית שירות לשדרוג קושחת מדפסת Halvern"},
    {L"HU", L"A Halvern Printer Firmware már telepítve van a rendszerben.",
     L"Halvern Nyomtatóvezérlőprogram-frissítési Eszköz"},
    {L"IT", L"L'aggiornamento del firmware della stampante Halvern è già in esecuzione nel sistema.",
     L"Utility aggiornamento firmware stampante Halvern"},
    {L"KR", L"Halvern 프린터 펌웨어 업데이트가 이미 시스템에서 실행 중입니다.",
     L"Halvern 프린터 펌웨어 업그레이드 유틸리티"},
    {L"NR", L"Halvern Printer Firmware Update er allerede i bruk i systemet.",
     L"Verktøy for fastvareoppdatering for Halvern Printer"},
    {L"PO", L"Aktualizacja oprogramowania systemowego drukarki Halvern jest już uruchomiona w systemie.",
     L"Program narzędziowy do aktualizacji oprogramowania systemowego drukarki Halvern"},
    {L"PT", L"A actualização de firmware da impressora Halvern já está em execução no sistema.",
     L"Utilitário de actualização do firmware da impressora Halvern"},
    {L"RU", L"Мастер обновления микропрограммы принтера Halvern уже запущен в системе.",
     L"Утилита обновления встроенного ПО принтера Halvern"},
    {L"SP", L"El proceso de actualización de firmware de impresora Halvern ya está ejecutándose en el sistema.",
     L"Utilidad de actualización del firmware de la impresora Halvern"},
    {L"SW", L"Halvern Printer programvaruuppdatering körs redan i systemet.",
     L"Program för uppgradering av inbyggd programvara för Halvern Printer "},
    {L"TK", L"Halvern Yazıcısı Bellenim Güncellemesi sistemde zaten çalışıyor.",
     L"Halvern Yazıcısı Yazılım Yükseltme Programı"},
    {L"UK", L"Утиліта оновлення ПО принтеру Halvern готова для запуску в системі.",
     L"Утиліта оновлення ПО принтеру Halvern"},
};

}  // namespace

void GetSecondInstanceText(const CString& code, CString* message, CString* caption)
{
    // The search starts on the English row, so a code the table lacks, such as "XX", still gets a
    // message and caption. The loop then checks every row without stopping. No code appears twice
    // in the table, so at most one row matches, and "kr" and "KR" both pick the Korean row. Both
    // outputs are always assigned: the CString assignments copy the static wide texts, so the
    // caller never holds a pointer into the table.
    const SecondInstanceRow* chosen = &kRows[0];
    for (const SecondInstanceRow& row : kRows)
        if (code.CompareNoCase(row.code) == 0)
            chosen = &row;
    *message = chosen->message;
    *caption = chosen->caption;
}
