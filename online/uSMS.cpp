#include "online/uSMS.h"

#include "online/uWebService.h"
#include "panels/uPanelGlobals.h"
#include "platform/rtl/Files.h"
#include "platform/xml/Reply.h"

bool DownloadContactTree() {
  if (g_UserID.empty()) return false;
  const std::string body = ServiceFetch("SMS.pr.PluginContactTree.do?T_USER/USERID=" + ServiceEscape(g_UserID));
  xml::TReply reply;
  if (!reply.Parse(body, xml::TReplyCharset::Gbk) || std::string_view(reply.Root().name()) != "data") return false;
  const std::string folder = UserDataPath();
  if (!ForceDirectories(folder)) return false;
  try {
    WriteFileAtomic(folder + "contact.xml", body);
  } catch (const std::exception&) {
    return false;
  }
  return true;
}
