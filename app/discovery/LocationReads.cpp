/*
 * Instantiates the question pool. Each question runs ReadPrinterLocation with its port, community
 * and the stop flag, and answers with port, row and location.
 */
#include "app/discovery/LocationReads.h"

#include "scout/service/QuestionPoolImpl.h"

template class QuestionPoolT<LocationAsking>;

LocationReads::LocationReads(HWND page)
    : QuestionPoolT(page, CDlgDeviceList::kLocationMessage, [](Question& question, const std::atomic<bool>& stop) {
          return Answer{question.port, question.row,
                        CDlgDeviceList::ReadPrinterLocation(question.port, question.community, &stop)};
      })
{
}
