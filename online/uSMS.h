#pragma once
// SMS and the address book of the signed-in account on the web service: the
// SMS send, the contact tree that the SMS recipient picker shows (the user's
// "contact.xml"), and the download of contact groups and contacts into the
// local tables ContactGroup and ContactsList.
//
// A recipient entry is "[" + name + "]" + number; its number is everything
// after the first "]".
#include <string>

class TStringList;

// The number of a recipient entry (the whole text when it has no "]").
std::string RecipientNumber(const std::string& Entry);
// Exactly 11 digits, the second one 3, 5 or 8.
bool IsMobileNumber(const std::string& Text);
// The first entry of Recipients whose number is Number, else Number itself.
std::string FindRecipientEntry(const TStringList& Recipients, const std::string& Number);

// POST of the SMS request (every value escaped): the reply, or
// ServiceErrorReply.
std::string ServiceSendSMS(const std::string& Numbers, const std::string& Text, const std::string& UserID,
                           const std::string& NickName);
// Sends Text (with every "#$D#$A" taken out; real line breaks stay) to all
// Recipients at once, the last recipient's number first. The entries of the
// numbers the reply lists as sent or failed are added to Sent and Failed,
// and g_LeftCoinCount takes the reply's credit; a reply of another root
// (a failed request among them) adds nothing and leaves the credit.
void SendSMS(const TStringList& Recipients, const std::string& Text, const std::string& UserID,
             const std::string& NickName, TStringList& Sent, TStringList& Failed);

// Downloads the contact tree of g_UserID and makes it the user's
// "contact.xml" (the user's folder created when missing). The file is
// replaced, whole, only by a reply whose root is "data"; false otherwise
// and when g_UserID is empty.
bool DownloadContactTree();

// Kind 0: downloads the account's contact groups into ContactGroup; Kind 1:
// the contacts of group GroupID into ContactsList; other kinds do nothing.
void DownloadContacts(int Kind, const std::string& GroupID);
// The rows of a reply (GBK) replace ContactGroup's, or the group's rows of
// ContactsList, in one transaction, once the whole reply has been read. A
// reply that is not a "list", or holds an "Exception", leaves the table as
// it was (false). A row whose statement fails is left out.
bool StoreContactGroups(const std::string& Reply);
bool StoreGroupContacts(const std::string& Reply, const std::string& GroupID);
