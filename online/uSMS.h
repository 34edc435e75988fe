#pragma once
// SMS and the address book of the signed-in account on the web service: the
// SMS send, the contact tree that the SMS recipient picker shows (the user's
// "contact.xml"), and the download of contact groups and contacts into the
// local tables ContactGroup and ContactsList.
#include <string>

// Downloads the contact tree of g_UserID and makes it the user's
// "contact.xml" (the user's folder created when missing). The file is
// replaced, whole, only by a reply whose root is "data"; false otherwise
// and when g_UserID is empty.
bool DownloadContactTree();
