/*
 * Builds the status and MAC question pools once here, for the header's extern template
 * declarations.
 */
#include "scout/dialog/StatusQuestions.h"

#include "scout/service/QuestionPoolImpl.h"

template class QuestionPoolT<StatusAsking>;
template class QuestionPoolT<MacAsking>;
