// The command processor's messages, word for word.
#pragma once

// The texts carry no line end of their own; writeMessage and writeOutputLine add it.
inline constexpr char kMsgBadCommand[] = "Bad command or file name";
inline constexpr char kMsgNotEnoughMemory[] = "Not enough memory";
inline constexpr char kMsgFileNotFound[] = "File not found";
inline constexpr char kMsgInvalidDirectory[] = "Invalid directory";
inline constexpr char kMsgUnableToCreateDirectory[] = "Unable to create directory";
// The inner break is spelled CR LF because output to a file or pipe goes byte for byte.
inline constexpr char kMsgInvalidPathOrNotEmpty[] =
    "Invalid path, not directory,\r\nor directory not empty";
inline constexpr char kMsgAccessDenied[] = "Access denied";
inline constexpr char kMsgDuplicateOrNotFound[] = "Duplicate file name or file not found";
inline constexpr char kMsgInvalidDrive[] = "Invalid drive specification";
inline constexpr char kMsgSyntaxError[] = "Syntax error";
inline constexpr char kMsgAreYouSure[] = "Are you sure (Y/N)?";
// PAUSE sends this to standard output without a line end, so it follows a redirection and the
// cursor waits behind the dots.
inline constexpr char kMsgPressAnyKey[] = "Press any key to continue . . .";
inline constexpr char kMsgFileCreationError[] = "File creation error";
inline constexpr char kMsgCopiedOntoItself[] = "File cannot be copied onto itself";
inline constexpr char kMsgContentLost[] = "Content of destination lost before copy";
inline constexpr char kMsgLabelNotFound[] = "Label not found";
inline constexpr char kMsgRequiredParameterMissing[] = "Required parameter missing";
inline constexpr char kMsgInvalidParameter[] = "Invalid parameter";
inline constexpr char kMsgInvalidParameterCount[] = "Invalid number of parameters";
inline constexpr char kMsgInsufficientDiskSpace[] = "Insufficient disk space";
inline constexpr char kMsgBatchFileMissing[] = "Batch file missing";
// PATH writes this to standard output as an answer, not to standard error.
inline constexpr char kMsgNoPath[] = "No Path";
inline constexpr char kMsgEchoOn[] = "ECHO is on";
inline constexpr char kMsgEchoOff[] = "ECHO is off";
// Both VER and the prompt's version fact use this text, so a change shows in both.
inline constexpr char kMsgVersion[] = "ZARN DOS command processor 1.0";
// The leading blank lets the text directly follow a name.
inline constexpr char kMsgNoLabel[] = " has no label";
// The terminal line reader writes its own "^C" literal, so changing this one leaves that echo as
// it is.
inline constexpr char kMsgBreak[] = "^C";
inline constexpr char kMsgTerminateBatch[] = "Terminate batch job (Y/N)?";
