// The system's English message texts of the error numbers the system uses.
#include <algorithm>
#include <iterator>

#include "kernel/message_tables.h"
#include "win/errortext.h"

namespace tessel::platform {

namespace {

// One table row, pairing a message number with its CRLF-terminated text; some texts carry %1-style
// inserts for the caller to fill.
struct Message {
    DWORD id;
    // Points at a string literal with static storage, so a returned pointer stays valid for the
    // life of the program.
    const wchar_t* text;
};

// Sorted by number.
const Message kSystemMessages[] = {
    {0, L"The operation completed successfully.\r\n"},
    {1, L"Incorrect function.\r\n"},
    {2, L"The system cannot find the file specified.\r\n"},
    {3, L"The system cannot find the path specified.\r\n"},
    {4, L"The system cannot open the file.\r\n"},
    {5, L"Access is denied.\r\n"},
    {6, L"The handle is invalid.\r\n"},
    {7, L"The storage control blocks were destroyed.\r\n"},
    {8, L"Not enough memory resources are available to process this command.\r\n"},
    {9, L"The storage control block address is invalid.\r\n"},
    {10, L"The environment is incorrect.\r\n"},
    {11, L"An attempt was made to load a program with an incorrect format.\r\n"},
    {12, L"The access code is invalid.\r\n"},
    {13, L"The data is invalid.\r\n"},
    {14, L"Not enough memory resources are available to complete this operation.\r\n"},
    {15, L"The system cannot find the drive specified.\r\n"},
    {16, L"The directory cannot be removed.\r\n"},
    {17, L"The system cannot move the file to a different disk drive.\r\n"},
    {18, L"There are no more files.\r\n"},
    {19, L"The media is write protected.\r\n"},
    {20, L"The system cannot find the device specified.\r\n"},
    {21, L"The device is not ready.\r\n"},
    {22, L"The device does not recognize the command.\r\n"},
    {23, L"Data error (cyclic redundancy check).\r\n"},
    {24, L"The program issued a command but the command length is incorrect.\r\n"},
    {25, L"The drive cannot locate a specific area or track on the disk.\r\n"},
    {26, L"The specified disk or diskette cannot be accessed.\r\n"},
    {27, L"The drive cannot find the sector requested.\r\n"},
    {28, L"The printer is out of paper.\r\n"},
    {29, L"The system cannot write to the specified device.\r\n"},
    {30, L"The system cannot read from the specified device.\r\n"},
    {31, L"A device attached to the system is not functioning.\r\n"},
    {32, L"The process cannot access the file because it is being used by another process.\r\n"},
    {33, L"The process cannot access the file because another process has locked a portion of the file.\r\n"},
    {34, L"The wrong diskette is in the drive.\r\nInsert %2 (Volume Serial Number: %3) into drive %1.\r\n"},
    {36, L"Too many files opened for sharing.\r\n"},
    {38, L"Reached the end of the file.\r\n"},
    {39, L"The disk is full.\r\n"},
    {50, L"The request is not supported.\r\n"},
    {53, L"The network path was not found.\r\n"},
    {54, L"The network is busy.\r\n"},
    {55, L"The specified network resource or device is no longer available.\r\n"},
    {57, L"A network adapter hardware error occurred.\r\n"},
    {59, L"An unexpected network error occurred.\r\n"},
    {64, L"The specified network name is no longer available.\r\n"},
    {65, L"Network access is denied.\r\n"},
    {67, L"The network name cannot be found.\r\n"},
    {80, L"The file exists.\r\n"},
    {82, L"The directory or file cannot be created.\r\n"},
    {87, L"The parameter is incorrect.\r\n"},
    {109, L"The pipe has been ended.\r\n"},
    {110, L"The system cannot open the device or file specified.\r\n"},
    {111, L"The file name is too long.\r\n"},
    {112, L"There is not enough space on the disk.\r\n"},
    {120, L"This function is not supported on this system.\r\n"},
    {121, L"The semaphore timeout period has expired.\r\n"},
    {122, L"The data area passed to a system call is too small.\r\n"},
    {123, L"The filename, directory name, or volume label syntax is incorrect.\r\n"},
    {126, L"The specified module could not be found.\r\n"},
    {127, L"The specified procedure could not be found.\r\n"},
    {131, L"An attempt was made to move the file pointer before the beginning of the file.\r\n"},
    {132, L"The file pointer cannot be set on the specified device or file.\r\n"},
    {145, L"The directory is not empty.\r\n"},
    {158, L"The segment is already unlocked.\r\n"},
    {161, L"The specified path is invalid.\r\n"},
    {170, L"The requested resource is in use.\r\n"},
    {183, L"Cannot create a file when that file already exists.\r\n"},
    {193, L"%1 is not a valid Win32 application.\r\n"},
    {203, L"The system could not find the environment option that was entered.\r\n"},
    {206, L"The filename or extension is too long.\r\n"},
    {230, L"The pipe state is invalid.\r\n"},
    {231, L"All pipe instances are busy.\r\n"},
    {232, L"The pipe is being closed.\r\n"},
    {234, L"More data is available.\r\n"},
    {258, L"The wait operation timed out.\r\n"},
    {259, L"No more data is available.\r\n"},
    {267, L"The directory name is invalid.\r\n"},
    {288, L"Attempt to release mutex not owned by caller.\r\n"},
    {298, L"Too many posts were made to a semaphore.\r\n"},
    {299, L"Only part of a ReadProcessMemory or WriteProcessMemory request was completed.\r\n"},
    {317, L"The system cannot find message text for message number 0x%1 in the message file for %2.\r\n"},
    {487, L"Attempt to access invalid address.\r\n"},
    {534, L"Arithmetic result exceeded 32 bits.\r\n"},
    {995, L"The I/O operation has been aborted because of either a thread exit or an application request.\r\n"},
    {996, L"Overlapped I/O event is not in a signaled state.\r\n"},
    {997, L"Overlapped I/O operation is in progress.\r\n"},
    {998, L"Invalid access to memory location.\r\n"},
    {1004, L"Invalid flags.\r\n"},
    {1009, L"The configuration registry database is corrupt.\r\n"},
    {1010, L"The configuration registry key is invalid.\r\n"},
    {1011, L"The configuration registry key could not be opened.\r\n"},
    {1012, L"The configuration registry key could not be read.\r\n"},
    {1013, L"The configuration registry key could not be written.\r\n"},
    {1015, L"The registry is corrupted. The structure of one of the files containing registry data is corrupted, "
           L"or the system's memory image of the file is corrupted, or the file could not be recovered because the "
           L"alternate copy or log was absent or corrupted.\r\n"},
    {1016, L"An I/O operation initiated by the registry failed unrecoverably. The registry could not read in, or "
           L"write out, or flush, one of the files that contain the system's image of the registry.\r\n"},
    {1018, L"Illegal operation attempted on a registry key that has been marked for deletion.\r\n"},
    {1021, L"Cannot create a stable subkey under a volatile parent key.\r\n"},
    {1060, L"The specified service does not exist as an installed service.\r\n"},
    {1113, L"No mapping for the Unicode character exists in the target multi-byte code page.\r\n"},
    {1114, L"A dynamic link library (DLL) initialization routine failed.\r\n"},
    {1117, L"The request could not be performed because of an I/O device error.\r\n"},
    {1167, L"The device is not connected.\r\n"},
    {1168, L"Element not found.\r\n"},
    {1169, L"There was no match for the specified key in the index.\r\n"},
    {1223, L"The operation was canceled by the user.\r\n"},
    {1225, L"The remote computer refused the network connection.\r\n"},
    {1236, L"The network connection was aborted by the local system.\r\n"},
    {1237, L"The operation could not be completed. A retry should be performed.\r\n"},
    {1400, L"Invalid window handle.\r\n"},
    {1404, L"Invalid hook handle.\r\n"},
    {1406, L"Cannot create a top-level child window.\r\n"},
    {1407, L"Cannot find window class.\r\n"},
    {1410, L"Class already exists.\r\n"},
    {1411, L"Class does not exist.\r\n"},
    {1413, L"Invalid index.\r\n"},
    {1426, L"Invalid hook procedure type.\r\n"},
    {1444, L"Invalid thread identifier.\r\n"},
    {1460, L"This operation returned because the timeout period expired.\r\n"},
    {1796, L"The specified port is unknown.\r\n"},
    {1801, L"The printer name is invalid.\r\n"},
    {1804, L"The specified datatype is invalid.\r\n"},
    {1813, L"The specified resource type cannot be found in the image file.\r\n"},
    {1814, L"The specified resource name cannot be found in the image file.\r\n"},
    {1921, L"The name of the file cannot be resolved by the system.\r\n"},
    {2404, L"The device is in use by an active process and cannot be disconnected.\r\n"},
    {3012, L"No printers were found.\r\n"},
    {4319, L"The device is not ready for use.\r\n"},
    {5023, L"The group or resource is not in the correct state to perform the requested operation.\r\n"},
    {10004, L"A blocking operation was interrupted by a call to WSACancelBlockingCall.\r\n"},
    {10009, L"The file handle supplied is not valid.\r\n"},
    {10013, L"An attempt was made to access a socket in a way forbidden by its access permissions.\r\n"},
    {10014, L"The system detected an invalid pointer address in attempting to use a pointer argument in a call.\r\n"},
    {10022, L"An invalid argument was supplied.\r\n"},
    {10024, L"Too many open sockets.\r\n"},
    {10035, L"A non-blocking socket operation could not be completed immediately.\r\n"},
    {10036, L"A blocking operation is currently executing.\r\n"},
    {10037, L"An operation was attempted on a non-blocking socket that already had an operation in progress.\r\n"},
    {10038, L"An operation was attempted on something that is not a socket.\r\n"},
    {10039, L"A required address was omitted from an operation on a socket.\r\n"},
    {10040, L"A message sent on a datagram socket was larger than the internal message buffer or some other network "
            L"limit, or the buffer used to receive a datagram into was smaller than the datagram itself.\r\n"},
    {10041, L"A protocol was specified in the socket function call that does not support the semantics of the "
            L"socket type requested.\r\n"},
    {10042, L"An unknown, invalid, or unsupported option or level was specified in a getsockopt or setsockopt "
            L"call.\r\n"},
    {10043, L"The requested protocol has not been configured into the system, or no implementation for it "
            L"exists.\r\n"},
    {10044, L"The support for the specified socket type does not exist in this address family.\r\n"},
    {10045, L"The attempted operation is not supported for the type of object referenced.\r\n"},
    {10046, L"The protocol family has not been configured into the system or no implementation for it exists.\r\n"},
    {10047, L"An address incompatible with the requested protocol was used.\r\n"},
    {10048, L"Only one usage of each socket address (protocol/network address/port) is normally permitted.\r\n"},
    {10049, L"The requested address is not valid in its context.\r\n"},
    {10050, L"A socket operation encountered a dead network.\r\n"},
    {10051, L"A socket operation was attempted to an unreachable network.\r\n"},
    {10052, L"The connection has been broken due to keep-alive activity detecting a failure while the operation "
            L"was in progress.\r\n"},
    {10053, L"An established connection was aborted by the software in your host machine.\r\n"},
    {10054, L"An existing connection was forcibly closed by the remote host.\r\n"},
    {10055, L"An operation on a socket could not be performed because the system lacked sufficient buffer space "
            L"or because a queue was full.\r\n"},
    {10056, L"A connect request was made on an already connected socket.\r\n"},
    {10057, L"A request to send or receive data was disallowed because the socket is not connected and (when "
            L"sending on a datagram socket using a sendto call) no address was supplied.\r\n"},
    {10058, L"A request to send or receive data was disallowed because the socket had already been shut down in "
            L"that direction with a previous shutdown call.\r\n"},
    {10060, L"A connection attempt failed because the connected party did not properly respond after a period of "
            L"time, or established connection failed because connected host has failed to respond.\r\n"},
    {10061, L"No connection could be made because the target machine actively refused it.\r\n"},
    {10064, L"A socket operation failed because the destination host was down.\r\n"},
    {10065, L"A socket operation was attempted to an unreachable host.\r\n"},
    {10091, L"WSAStartup cannot function at this time because the underlying system it uses to provide network "
            L"services is currently unavailable.\r\n"},
    {10092, L"The Windows Sockets version requested is not supported.\r\n"},
    {10093, L"Either the application has not called WSAStartup, or WSAStartup failed.\r\n"},
    {11001, L"No such host is known.\r\n"},
    {11002, L"This is usually a temporary error during hostname resolution and means that the local server did "
            L"not receive a response from an authoritative server.\r\n"},
    {11003, L"A non-recoverable error occurred during a database lookup.\r\n"},
    {11004, L"The requested name is valid, but no data of the requested type was found.\r\n"},
    {0x80004001, L"Not implemented\r\n"},
    {0x80004002, L"No such interface supported\r\n"},
    {0x80004003, L"Invalid pointer\r\n"},
    {0x80004004, L"Operation aborted\r\n"},
    {0x80004005, L"Unspecified error\r\n"},
    {0x8000FFFF, L"Catastrophic failure\r\n"},
    {0x80010106, L"Cannot change thread mode after it is set.\r\n"},
    {0x800401F0, L"CoInitialize has not been called.\r\n"},
};

// Binary search over kSystemMessages by id. It depends on the table staying sorted in ascending
// DWORD order, so a row inserted out of order can be missed and can hide other rows. Ids such as
// 0x80004001 sort after 11004 because DWORD comparison is unsigned.
const Message* find(DWORD id)
{
    const Message* end = std::end(kSystemMessages);
    // The comparator takes the table row first and the searched number second, the argument order
    // lower_bound uses.
    const Message* at = std::lower_bound(std::begin(kSystemMessages), end, id,
                                         [](const Message& m, DWORD value) { return m.id < value; });
    // lower_bound yields the first row whose id is not less than the one sought, so an exact match
    // still has to be checked. For example, 35 lands on the row for 36, and the function returns
    // nullptr.
    return at != end && at->id == id ? at : nullptr;
}

}  // namespace

// Returns the static text for a message number, or nullptr when nothing matches. The exact number
// is tried first, so an HRESULT with its own row, such as 0x80004005, is found directly.
const wchar_t* SystemMessageText(DWORD messageId)
{
    // If the exact lookup misses, the facility test below applies. For example, 0x80070005 has no
    // row of its own, but its top half is 0x8007, so its low half, 5, finds "Access is denied."
    if (const Message* m = find(messageId))
        return m->text;
    // An HRESULT of facility 7 carries a Windows error number.
    if ((messageId & 0xFFFF0000u) == 0x80070000u)
        if (const Message* m = find(messageId & 0xFFFFu))
            return m->text;
    // Reached when neither the full number nor, for an 0x8007xxxx value, its low 16 bits name a
    // row.
    return nullptr;
}

}  // namespace tessel::platform
