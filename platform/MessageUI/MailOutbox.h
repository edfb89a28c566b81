#pragma once
// Where the composer leaves what the user sends or saves: files of Internet messages (".eml")
// in folders of the application's container, "Outbox" for sent mail and "Drafts" for saved
// mail, which the desktop's own mail program can pick up. A message appears whole or not at
// all, under a name no earlier message has.
#include <string>

#include "platform/Foundation/NSError.h"
#include "platform/Foundation/NSString.h"

enum class MailFolder { Outbox, Drafts };

namespace vorn_messageui {

// The folder's path in the container; nothing is made.
Ref<NSString> mailFolderPath(MailFolder folder);
// Writes the message into the folder (made when missing) and answers the new file's path, or
// null with a POSIX error.
Ref<NSString> writeMessage(const std::string& bytes, MailFolder folder, Ref<NSError>* outError);

}  // namespace vorn_messageui
