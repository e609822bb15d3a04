#include "db/oracle_components.h"

#include "db/field_text.h"

namespace tarvel {

namespace {

// A value with ";", braces or blanks at its ends would end or split the
// attribute, so it goes in braces (a "}" inside doubled).
std::string AttributeValue(const std::string& value) {
  bool plain = value.find_first_of(";{}") == std::string::npos &&
               (value.empty() || (value.front() != ' ' && value.back() != ' '));
  if (plain) return value;
  std::string braced = "{";
  for (char c : value) braced += c == '}' ? std::string("}}") : std::string(1, c);
  return braced + "}";
}

}  // namespace

// ---- TOracleSession ----------------------------------------------------------

TOracleSession::TOracleSession(TComponent* AOwner) : TComponent(AOwner), FConnection(FEnvironment) {}

TOracleSession::~TOracleSession() {
  try {
    LogOff();
  } catch (const std::exception&) {
    // Going away: nothing can be done about a failed disconnect now.
  }
}

std::string TOracleSession::ConnectString() const {
  return "DSN=" + AttributeValue(LogonDatabase) + ";UID=" + AttributeValue(LogonUsername) +
         ";PWD=" + AttributeValue(LogonPassword);
}

void TOracleSession::LogOn() { FConnection.Connect(ConnectString(), false); }

void TOracleSession::LogOff() { FConnection.Disconnect(); }

// ---- TOracleQuery ------------------------------------------------------------

void TOracleQuery::Execute() {
  Close();
  if (!Session) throw EDatabaseError("Query " + Name() + " has no session");
  FStatement = std::make_unique<odbc::TStatement>(Session->Connection());
  FStatement->Execute(SQL, Variables);
  Next();
}

void TOracleQuery::Next() {
  FHasRow = FStatement && FStatement->Fetch();
  if (FHasRow) ++FRowsProcessed;
}

std::string TOracleQuery::Field(std::string_view Name) const {
  int i = FStatement ? FStatement->ColumnIndex(Name) : -1;
  if (i < 0) throw EDatabaseError("Field " + std::string(Name) + " does not exist");
  if (!FHasRow) return "";
  return OracleFieldText(FStatement->Columns()[i], FStatement->Row()[i]);
}

void TOracleQuery::Close() {
  FStatement.reset();
  FHasRow = false;
  FRowsProcessed = 0;
}

}  // namespace tarvel
