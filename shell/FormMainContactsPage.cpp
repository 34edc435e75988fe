// Page 6: the account's address book from the local tables ContactGroup and
// ContactsList, by group or by name, with the downloads of groups and
// contacts and a contact card per row.
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <set>

#include "online/DM.h"
#include "online/Login.h"
#include "online/USelContact.h"
#include "online/uSMS.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/Components.h"
#include "platform/vcl/FormControls.h"
#include "shell/FormMain.h"
#include "shell/PubLib.h"
#include "wkUnits/FReplace.h"
#include "wkUnits/wkFormLangRes.h"
#include "wkUnits/wkMsgLangRes.h"
#include "wkUnits/wkStrings.h"

namespace {

// The group combo's last entry: every contact.
constexpr const char* kAllContactsID = "-100";
// LoadContactGroups adds this caption and the id above as the last entries of their two combos, so
// both stand at the same index.
constexpr const char* kAllContactsName = "所有联系人";

// The columns of lvContact: the caption (always empty), name, e-mail,
// phone, group, id.
constexpr int kContactColumns = 6;
// The column is hidden, yet actShowContactListExecute reads the contact's id back from it. It must
// stay in step with the order of the cells in AddContactRow and of the header labels.
constexpr int kContactIDColumn = 5;

// The contact rows, each joined with its group's name.
constexpr const char* kContactRows =
    "select distinct list.*, ContactGroup.GROUPNAME from ContactsList list, ContactGroup "
    "where list.GroupID=ContactGroup.GROUPID";

// The cells go in by position, so their order here is the column order of the list; the leading
// empty string fills the hidden caption column.
void AddContactRow(vcl::TListView* List, const std::string& Name, const std::string& Email, const std::string& Phone,
                   const std::string& Groups, const std::string& ID) {
  // Passing the list as the parent both appends the row and makes the list its owner, so clearing
  // the list deletes it.
  auto* row = new QTreeWidgetItem(List, {QString(), ToQ(Name), ToQ(Email), ToQ(Phone), ToQ(Groups), ToQ(ID)});
  for (int column = 0; column < kContactColumns; ++column) row->setTextAlignment(column, Qt::AlignCenter);
}

}  // namespace

// Builds the controls and connects them but reads no table. The combos and the list stay empty
// until ShowContactsPage or one of the refresh buttons loads them.
void TFrmMain::CreateContactsPage() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(4, 4, 4, 4);

  // Three rows: what to do, the two downloads in their order, the group and the name search.
  auto* top = vcl::Named(new QWidget(page), "pnlContactTop");
  top->setFixedHeight(85);
  auto* topLayout = new QVBoxLayout(top);
  topLayout->setContentsMargins(4, 2, 4, 2);
  topLayout->setSpacing(2);
  lblSContactsList =
      vcl::Named(new QLabel(QStringLiteral("The address book comes from your Tekoni account; go step by step:"), top),
                 "lblSContactsList");
  // With the horizontal policy Ignored, a long hint text is cut off instead of forcing a minimum
  // width on the whole page.
  lblSContactsList->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  topLayout->addWidget(lblSContactsList);
  auto* steps = new QHBoxLayout;
  // Button is a reference to the member pointer, so each call both creates the button and stores
  // it in the window. The captures by reference hold because the lambda is used only within this
  // function.
  auto stepButton = [&](QToolButton*& Button, const char* Name, const char* Caption, void (TFrmMain::*Click)()) {
    Button = vcl::Named(new QToolButton(top), Name);
    Button->setText(QString::fromLatin1(Caption));
    Button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    Button->setAutoRaise(true);
    connect(Button, &QToolButton::clicked, this, Click);
    steps->addWidget(Button);
  };
  stepButton(btnRefContact, "btnRefContact", "1. Refresh the contact groups", &TFrmMain::btnRefContactClick);
  stepButton(btnRefConList, "btnRefConList", "2. Get the contacts from the network", &TFrmMain::btnRefConListClick);
  steps->addStretch(1);
  topLayout->addLayout(steps);

  auto* query = new QHBoxLayout;
  lblSContactGroup = vcl::Named(new QLabel(QStringLiteral("Contact group"), top), "lblSContactGroup");
  cbbSContactGroup = vcl::Named(new QComboBox(top), "cbbSContactGroup");
  cbbSContactGroup->setMinimumWidth(120);
  // A hidden twin of cbbSContactGroup: entry i here is the id of the group named by entry i there.
  // Whatever adds, clears or selects in one has to do the same in the other.
  cbbGroupID = vcl::Named(new QComboBox(top), "cbbGroupID");
  cbbGroupID->hide();
  chkQContact = vcl::Named(new QLabel(QStringLiteral("Contact name"), top), "chkQContact");
  edtQContact = vcl::Named(new QLineEdit(top), "edtQContact");
  edtQContact->setFixedWidth(120);
  btnQryContact = vcl::Named(new QPushButton(QStringLiteral("Search"), top), "btnQryContact");
  for (QWidget* control : std::initializer_list<QWidget*>{lblSContactGroup, cbbSContactGroup})
    query->addWidget(control);
  query->addSpacing(12);
  for (QWidget* control : std::initializer_list<QWidget*>{chkQContact, edtQContact, btnQryContact})
    query->addWidget(control);
  query->addStretch(1);
  topLayout->addLayout(query);
  // The groups' names and ids come from the table.
  for (const char* combo : {"cbbSContactGroup", "cbbGroupID"}) LangFrm->IgnoreControls.Add(combo);
  // The activated signal comes only from a choice by the user, so the setCurrentIndex calls in
  // LoadContactGroups do not start a second query.
  connect(cbbSContactGroup, &QComboBox::activated, this, [this] { cbbSContactGroupChange(); });
  connect(btnQryContact, &QPushButton::clicked, this, [this] { btnQryContactClick(); });
  connect(edtQContact, &QLineEdit::returnPressed, this, [this] { btnQryContactClick(); });
  layout->addWidget(top);

  lvContact = vcl::Named(new vcl::TListView(page), "lvContact");
  lvContact->setRootIsDecorated(false);
  // Several rows can be selected at once; the contact card then opens for the topmost of them.
  lvContact->setSelectionMode(QAbstractItemView::ExtendedSelection);
  lvContact->setSelectionBehavior(QAbstractItemView::SelectRows);
  lvContact->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lvContact->setHeaderLabels({QString(), QStringLiteral("name"), QStringLiteral("email"), QStringLiteral("phone"),
                              QStringLiteral("group"), QStringLiteral("ID")});
  lvContact->header()->setDefaultAlignment(Qt::AlignCenter);
  // The header emits sectionClicked only while its sections are clickable, and sorting hangs on
  // that signal.
  lvContact->header()->setSectionsClickable(true);
  lvContact->header()->setStretchLastSection(false);
  // The caption and the id take no room. The widths suit digits 6 pixels
  // wide (an 11-digit number in the phone column) and grow with the font's.
  const int widths[kContactColumns] = {0, 100, 100, 80, 100, 0};
  // A digit 9 pixels wide gives a scale of 1.5, so the phone column grows from 80 to 120. A digit
  // narrower than 6 pixels leaves the scale at 1.0, so the columns never get smaller than the
  // table above.
  const double scale = std::max(1.0, lvContact->fontMetrics().horizontalAdvance(u'0') / 6.0);
  for (int column = 0; column < kContactColumns; ++column) {
    lvContact->setColumnWidth(column, static_cast<int>(widths[column] * scale));
    // A width of 0 in the table is what marks a column as hidden; the cell's text stays readable
    // through the row.
    lvContact->setColumnHidden(column, widths[column] == 0);
  }
  connect(lvContact->header(), &QHeaderView::sectionClicked, this, &TFrmMain::lvContactColumnClick);
  connect(lvContact, &QTreeWidget::itemDoubleClicked, this, [this] { actShowContactListExecute(); });

  actShowContactList = vcl::Named(new QAction(QStringLiteral("Contact &Card"), this), "actShowContactList");
  actOutputDataContact = vcl::Named(new QAction(QStringLiteral("&Export / Print"), this), "actOutputDataContact");
  connect(actShowContactList, &QAction::triggered, this, [this] { actShowContactListExecute(); });
  connect(actOutputDataContact, &QAction::triggered, this, [this] { actOutputDataContactExecute(); });
  PMContactList = vcl::Named(new QMenu(page), "PMContactList");
  PMContactList->addAction(actShowContactList);
  PMContactList->addSeparator();
  PMContactList->addAction(actOutputDataContact);
  AttachPopupMenu(lvContact, PMContactList);
  layout->addWidget(lvContact, 1);

  // The hook set next captures a guarded pointer, not a bare this, because nothing here resets it
  // when the window is destroyed.
  SetPageContent(6, page);
  // The hook does nothing once the window is gone.
  g_PageHooks.ShowContactsPage = [self = QPointer<TFrmMain>(this)] {
    if (self) self->ShowContactsPage();
  };
}

// Reloads everything each time the page is shown. LoadContactGroups also fills the contact list,
// so it has to run before the row count goes into the status bar.
void TFrmMain::ShowContactsPage() {
  ConnectDatabase("ContactGroup");
  ConnectDatabase("ContactsList");
  LoadContactGroups();
  // Without any group the combo has no current entry, and the status texts stay as they were.
  if (cbbSContactGroup->currentIndex() < 0) return;
  SetStatusText(1, FromQ(cbbSContactGroup->currentText()) + GetLangString("rsColon"));
  SetStatusText(2, IntToStr(lvContact->topLevelItemCount()));
  SetStatusText(3, GetLangString("rsContactExplain"));
}

// Fills both combos from ContactGroup, selects the first group and lists its contacts, so a
// refresh drops an earlier choice of group.
void TFrmMain::LoadContactGroups() {
  if (!DataM) return;
  // A failure anywhere in the load is dropped without a message, and the page keeps what was in
  // place by then.
  try {
    ConnectDatabase("ContactGroup");
    db::TQuery& groups = DataM->tempQry1;
    RunQuery(groups, "select * from ContactGroup", false, "ContactGroup");
    // The test comes before the combos are cleared: an empty table leaves the earlier groups and
    // contacts on the page.
    if (groups.Eof()) return;
    cbbSContactGroup->clear();
    cbbGroupID->clear();
    for (; !groups.Eof(); groups.Next()) {
      cbbSContactGroup->addItem(ToQ(groups.FieldByName("GROUPNAME").AsString()));
      cbbGroupID->addItem(ToQ(groups.FieldByName("GROUPID").AsString()));
    }
    cbbSContactGroup->addItem(ToQ(kAllContactsName));
    cbbGroupID->addItem(ToQ(kAllContactsID));
    cbbSContactGroup->setCurrentIndex(0);
    cbbGroupID->setCurrentIndex(0);
    // At least one group was read, so entry 0 is a real group and not the all-contacts entry,
    // which comes last.
    QueryContacts(FromQ(cbbGroupID->itemText(0)), "");
  } catch (const std::exception&) {
  }
}

// Opens qryContactsList in one of three ways and tells FillContactList by a mode how to read it:
// "0" for one group, "1" for all contacts, "2" for all contacts filtered by name. Name counts only
// together with kAllContactsID; with a real group it is ignored.
void TFrmMain::QueryContacts(const std::string& GroupID, const std::string& Name) {
  if (!DataM) return;
  ConnectDatabase("ContactsList");
  db::TQuery& contacts = DataM->qryContactsList;
  if (GroupID != kAllContactsID) {
    // kContactRows ends inside its where clause, so the added text must start with "and". The
    // group id is bound as a parameter and needs no quoting.
    RunQuery(contacts, std::string(kContactRows) + " and list.GroupID=:GroupID", false, "ContactsList",
             {{"GroupID", GroupID}});
    FillContactList("0", "");
  } else if (!Name.empty()) {
    // The query is the same as for all contacts. The name is compared later, row by row, in
    // FillContactList.
    RunQuery(contacts, kContactRows, false, "ContactsList");
    FillContactList("2", Name);
  } else {
    RunQuery(contacts, kContactRows, false, "ContactsList");
    FillContactList("1", "");
  }
}

namespace {

// Whether a contact's name holds Name, character by character: GBK bytes
// compared in SQL match across two characters.
bool NameHolds(const std::string& DisplayName, const std::string& Name) {
  // An empty name matches every contact, so the first pass of FillContactList can use the same
  // test in mode "1" and mode "2". MbcsPos counts from 1, which makes any result above 0 a match.
  return Name.empty() ||
         MbcsPos(DisplayName, Name, static_cast<int>(DisplayName.size()), static_cast<int>(Name.size()), 1) > 0;
}

}  // namespace

// Rebuilds the list from the query that QueryContacts opened. In modes "1" and "2" a first pass
// adds the contacts filed in several groups, one row each, and the second pass adds the rest; mode
// "0" needs only the second pass.
void TFrmMain::FillContactList(const std::string& Mode, const std::string& Name) {
  // Painting is off while the rows go in. It is switched on again after the catch block, so a
  // failed query cannot leave the list frozen.
  lvContact->setUpdatesEnabled(false);
  lvContact->clear();
  try {
    // The ids added by the first pass. The joined query returns such a contact once per group, and
    // the second pass uses this set to leave those rows out.
    std::set<std::string> listed;
    if (Mode == "1" || Mode == "2") {
      // The contacts filed in several groups, each once with all its groups.
      db::TQuery& several = DataM->tempQry1;
      // Rows count as one contact when id, name, e-mail and phone all agree. A contact stored
      // under Family and under Work has a count of 2 and comes out as a single row.
      RunQuery(several,
               "select CONTACTID, DISPLAYNAME, BUSINESSEMAIL, BUSINESSMOBILE from ContactsList"
               " group by CONTACTID, DISPLAYNAME, BUSINESSEMAIL, BUSINESSMOBILE having count(*)>1",
               false, "ContactsList");
      for (; !several.Eof(); several.Next()) {
        if (!NameHolds(several.FieldByName("DISPLAYNAME").AsString(), Name)) continue;
        // ContactGroupNames runs its own query for each contact while this cursor is still open.
        // It uses tempQry, so the position in tempQry1 is kept.
        const std::string id = several.FieldByName("CONTACTID").AsString();
        listed.insert(id);
        AddContactRow(lvContact, several.FieldByName("DISPLAYNAME").AsString(),
                      several.FieldByName("BUSINESSEMAIL").AsString(), several.FieldByName("BUSINESSMOBILE").AsString(),
                      ContactGroupNames(id), id);
      }
    }
    db::TQuery& contacts = DataM->qryContactsList;
    // The query may have been read before, so the pass starts again from the first record.
    if (contacts.Active())
      for (contacts.First(); !contacts.Eof(); contacts.Next()) {
        const std::string id = contacts.FieldByName("CONTACTID").AsString();
        // In mode "0" the set is empty and no name is tested, so every record of the group is
        // listed.
        if (listed.count(id) || (Mode == "2" && !NameHolds(contacts.FieldByName("DISPLAYNAME").AsString(), Name)))
          continue;
        AddContactRow(
            lvContact, contacts.FieldByName("DISPLAYNAME").AsString(), contacts.FieldByName("BUSINESSEMAIL").AsString(),
            contacts.FieldByName("BUSINESSMOBILE").AsString(), contacts.FieldByName("GROUPNAME").AsString(), id);
      }
  } catch (const std::exception&) {
  }
  lvContact->setUpdatesEnabled(true);
}

// Returns the names of the contact's groups joined by semicolons, such as "Family;Work", or an
// empty string when no group matches. It must not use tempQry1, which FillContactList is still
// stepping through when it calls this.
std::string TFrmMain::ContactGroupNames(const std::string& ContactID) {
  db::TQuery& names = DataM->tempQry;
  RunQuery(names,
           "select distinct ContactGroup.GROUPNAME from ContactsList list, ContactGroup "
           "where list.GroupID=ContactGroup.GROUPID and list.CONTACTID=:ContactID",
           false, "ContactsList", {{"ContactID", ContactID}});
  std::string joined;
  // The separator goes in front of each name but the first, so none is left at the end.
  for (; !names.Eof(); names.Next()) joined += (joined.empty() ? "" : ";") + names.FieldByName("GROUPNAME").AsString();
  return joined;
}

// The choice is first copied to the hidden id combo, because the query takes its group id from
// there.
void TFrmMain::cbbSContactGroupChange() {
  const int index = cbbSContactGroup->currentIndex();
  cbbGroupID->setCurrentIndex(index);
  QueryContacts(FromQ(cbbGroupID->currentText()), "");
  SetStatusText(1, FromQ(cbbSContactGroup->currentText()) + GetLangString("rsColon"));
  SetStatusText(2, IntToStr(lvContact->topLevelItemCount()));
  SetStatusText(3, "");
}

// Searches all contacts whatever group is chosen, and leaves the combo as it is. An empty name
// lists everybody.
void TFrmMain::btnQryContactClick() {
  const std::string name = FromQ(edtQContact->text());
  QueryContacts(kAllContactsID, name);
  // For the name Ann the text starts with the button's caption followed by 'Ann' in quotes; the
  // number of matches goes into the next field.
  SetStatusText(1, FromQ(btnQryContact->text()) + "'" + name + "'" + GetLangString("rsColon"));
  SetStatusText(2, IntToStr(lvContact->topLevelItemCount()));
  SetStatusText(3, "");
}

// Step 1 of the page: the groups are fetched into the table first and the combos are then reloaded
// from it. Without a sign-in nothing changes.
void TFrmMain::btnRefContactClick() {
  if (!SignInToService(0, 0)) return;
  DownloadContacts(0, "");
  LoadContactGroups();
}

// Step 2 of the page: fetches the contacts of the chosen group, or of every listed group, and then
// shows the chosen entry again from the local table.
void TFrmMain::btnRefConListClick() {
  try {
    if (!SignInToService(0, 0)) return;
    const int selected = cbbGroupID->currentIndex();
    // The last entry stands for all contacts and starts a loop over the whole combo, its own entry
    // included; only an id of "0" is left out. With an empty combo both sides are -1 and the loop
    // has nothing to do.
    if (selected == cbbGroupID->count() - 1) {
      for (int i = 0; i < cbbGroupID->count(); ++i)
        if (const std::string id = FromQ(cbbGroupID->itemText(i)); id != "0") DownloadContacts(1, id);
    } else {
      DownloadContacts(1, FromQ(cbbGroupID->currentText()));
    }
    QueryContacts(FromQ(cbbGroupID->currentText()), "");
  } catch (const std::exception&) {
  }
}

void TFrmMain::actShowContactListExecute() {
  const QList<QTreeWidgetItem*> selected = lvContact->selectedItems();
  if (selected.isEmpty()) return;
  // The order of selectedItems need not follow the list, so the row with the smallest index is
  // looked for.
  const QTreeWidgetItem* row = *std::min_element(selected.begin(), selected.end(), [this](auto* a, auto* b) {
    return lvContact->indexOfTopLevelItem(a) < lvContact->indexOfTopLevelItem(b);
  });
  int id;
  // An id that is not a number opens no card, since the cards are tracked by integer.
  if (!TryStrToInt(FromQ(row->text(kContactIDColumn)), id)) return;
  // One card per contact: if its id is already registered, the open window is brought forward
  // instead.
  if (g_OpenContactCards && g_OpenContactCards->IndexOf(IntToStr(id)) >= 0) {
    BringFormWithTag(id);
    return;
  }
  // The callback runs when the card closes and takes the id off the list, so that the contact can
  // be opened again. It looks at g_OpenContactCards anew because the list may be gone by then.
  ShowContactCard(id, [](int closed) {
    if (!g_OpenContactCards) return;
    if (const int index = g_OpenContactCards->IndexOf(IntToStr(closed)); index >= 0) g_OpenContactCards->Delete(index);
  });
  if (g_OpenContactCards) g_OpenContactCards->Add(IntToStr(id));
}

// Finds windows by their dynamic property "Tag", which for a contact card is expected to be the
// contact's id.
void TFrmMain::BringFormWithTag(int Tag) {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    const QVariant tag = window->property("Tag");
    // A missing property would convert to 0, so the validity test keeps untagged windows from
    // matching a Tag of 0.
    if (!tag.isValid() || tag.toInt() != Tag) continue;
    window->show();
    window->raise();
    window->activateWindow();
  }
}

// Descending order swaps the operands instead of negating the result. Equal cells therefore
// compare as not less in both directions, which std::stable_sort requires.
bool TFrmMain::lvContactCompare(const QTreeWidgetItem* A, const QTreeWidgetItem* B) const {
  if (!ContactSortAscending) std::swap(A, B);
  return CompareListCells(FromQ(A->text(ContactSortColumn)), FromQ(B->text(ContactSortColumn))) < 0;
}

// Sorts in the current direction and then flips it for the next click. The direction is shared by
// all columns, so a click on another column continues the alternation.
void TFrmMain::lvContactColumnClick(int Column) {
  ContactSortColumn = Column;
  // Rows taken out of the list belong to this vector until they are added again; an early return
  // in between would lose them.
  std::vector<QTreeWidgetItem*> rows;
  while (lvContact->topLevelItemCount()) rows.push_back(lvContact->takeTopLevelItem(0));
  // Being stable, the sort keeps rows with equal cells in their previous order, so sorting by name
  // and then by group leaves the names ordered within each group when both clicks sort the same
  // way.
  std::stable_sort(rows.begin(), rows.end(), [this](auto* a, auto* b) { return lvContactCompare(a, b); });
  for (QTreeWidgetItem* row : rows) lvContact->addTopLevelItem(row);
  ContactSortAscending = !ContactSortAscending;
}

void TFrmMain::actOutputDataContactExecute() {
  try {
    ExportListView(lvContact);
  } catch (const std::exception&) {
  }
}
