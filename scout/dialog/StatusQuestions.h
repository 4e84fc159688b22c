// The search dialog's questions to printers, asked beside the dialog's
// thread, at most kInFlight devices at once, each answer posted to the
// dialog (the pool of scout/service/QuestionPoolT.h): mode 2's status of
// every option device, and the MAC address of each stored network device
// that was stored without one.
#pragma once

#include <cstddef>

#include "scout/service/PrinterInfo.h"
#include "scout/service/QuestionPoolT.h"
#include "win/cstring.h"

struct StatusAsking {
    struct Question {
        int serial = 0;
        PrinterInfo record;
    };
    // The status code (0 when the device is as listed) and its message.
    struct Answer {
        int serial;
        int code;
        CString message;
    };
    static constexpr size_t kInFlight = 16;
};

extern template class QuestionPoolT<StatusAsking>;

class StatusQuestions : public QuestionPoolT<StatusAsking> {
public:
    using QuestionPoolT::QuestionPoolT;
};

struct MacAsking {
    struct Question {
        int serial = 0;
        PrinterInfo record;
    };
    // The MAC address the device gave (empty when it gave none).
    struct Answer {
        int serial;
        CString mac;
    };
    static constexpr size_t kInFlight = 16;
};

extern template class QuestionPoolT<MacAsking>;

class MacQuestions : public QuestionPoolT<MacAsking> {
public:
    using QuestionPoolT::QuestionPoolT;
};
