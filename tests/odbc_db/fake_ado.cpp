/*
 * Implements the scripted ADO fake: FakeAdo's factory answers the automation layer's CreateObject
 * for Connection and Recordset and keeps a reference to each object it makes. Each fake object
 * answers IDispatch calls through DispatchObject and logs each member call into FakeAdo::calls
 * before acting on it. A Recordset opened with a Connection argument sends what its Open and
 * NextRecordset steps leave into that Connection's Errors vector, which Errors objects read live.
 * Fields and Field objects reach back to their Recordset for the current row and adjust FakeAdo's
 * live counter as they are made and destroyed. Failures return DISP_E_EXCEPTION, and
 * FakeObject::Invoke fills the EXCEPINFO.
 */
#include "tests/odbc_db/fake_ado.h"

#include <array>
#include <map>
#include <span>

#include "odbc_db/automation/automation_backend.h"
#include "odbc_db/automation/dispatch_object.h"

namespace fakeado {
namespace {

// Every failing member returns this value so that FakeObject::Invoke recognises it and fills the
// EXCEPINFO; any other HRESULT passes through without one.
constexpr HRESULT kAdoError = DISP_E_EXCEPTION;  // how an ADO error reaches IDispatch callers

// Folds ASCII capitals only; other characters are compared exactly as they are.
char16_t fold(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c - u'A' + u'a') : c; }

// Case-insensitive equality for member, column and ProgID names: "Select" matches "select", but
// "selects" fails on the length check.
bool sameName(TextView a, TextView b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

// Only the first six characters decide, so "SELECT 1" returns rows while " select 1" with a
// leading space, or any text shorter than six characters, does not.
bool returnsRows(const Text& statement) {
  return statement.size() >= 6 && sameName(TextView(statement).substr(0, 6), u"select");
}

// Only a BSTR is read, through ole::textUpToNul; any other type answers empty text, which matches
// no column and no scripted statement text.
Text textOf(const VARIANT* v) { return v->vt == VT_BSTR ? ole::textUpToNul(v->bstrVal) : Text(); }

// Only VT_I4 is read; any other type, VT_I2 included, counts as 0.
int32_t intOf(const VARIANT* v) { return v->vt == VT_I4 ? v->lVal : 0; }

// Base of every fake: it keeps the FakeAdo, the kind used in the log and in the EXCEPINFO source,
// and the id the log reports.
class FakeObject : public DispatchObject {
 public:
  FakeObject(FakeAdo& ado, const char* kind, int id) : ado_(ado), kind_(kind), id_(id) {}
  int id() const { return id_; }

  // A failure raises as ADO's do: DISP_E_EXCEPTION with its description.
  HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID riid, LCID lcid, WORD flags,
                                   DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                                   UINT* argErr) override {
    // Cleared first so that a description set by an earlier failed call cannot carry into this
    // one.
    raisedText_.clear();
    // The caller's EXCEPINFO is withheld from the base call and filled below, only for kAdoError.
    const HRESULT hr =
        DispatchObject::Invoke(member, riid, lcid, flags, params, result, nullptr, argErr);
    // Errors such as DISP_E_MEMBERNOTFOUND go back unchanged, and a caller that passed no
    // EXCEPINFO gets only the HRESULT.
    if (hr != kAdoError || exception == nullptr) return hr;
    // Falls back to the script's exceptionText when the failing member named no description, as
    // Close on a closed Connection does.
    const Text& text = raisedText_.empty() ? ado_.exceptionText : raisedText_;
    *exception = EXCEPINFO{};
    exception->scode = E_FAIL;
    // The source reads like "ADODB.Recordset", built from the kind.
    exception->bstrSource = ole::allocBstr(text::fromUtf8("ADODB." + kind_));
    // An empty text leaves bstrDescription null rather than allocating an empty BSTR.
    if (!text.empty()) exception->bstrDescription = ole::allocBstr(text);
    return hr;
  }

 protected:
  void record(const char16_t* member, WORD flags, std::span<const VARIANT* const> args);
  // The description of the failure being answered, when it has one of its own.
  void raising(Text description) { raisedText_ = std::move(description); }
  // The objects reach the script, the call log and the live counters through this reference.
  FakeAdo& ado_;

 private:
  std::string kind_;
  int id_;
  Text raisedText_;
};

// Gives the id the log shows for an object argument; null pointers and objects that are not fakes
// give -1.
int objectIdOf(IUnknown* p) {
  auto* object = dynamic_cast<FakeObject*>(p);
  return object != nullptr ? object->id() : -1;
}

// Builds the Call before the member acts, so failing calls are logged too; object arguments become
// ids and every other argument is copied through FieldValue::copyResolved, so the log holds no COM
// references.
void FakeObject::record(const char16_t* member, WORD flags, std::span<const VARIANT* const> args) {
  Call call;
  call.kind = kind_;
  call.id = id_;
  call.member = text::toUtf8(member);
  call.put = (flags & DISPATCH_PROPERTYPUT) != 0;
  for (const VARIANT* a : args) {
    Arg arg;
    arg.type = a->vt;
    if (a->vt == VT_UNKNOWN) {
      arg.objectId = objectIdOf(a->punkVal);
    } else if (a->vt == VT_DISPATCH) {
      arg.objectId = objectIdOf(a->pdispVal);
    } else {
      arg.value = FieldValue::copyResolved(*a);
    }
    call.args.push_back(std::move(arg));
  }
  ado_.log(std::move(call));
}

// --- Connection, Errors, Error ---------------------------------------------

void setText(VARIANT* result, const Text& value) {
  if (result == nullptr) return;
  result->vt = VT_BSTR;
  result->bstrVal = ole::allocBstr(value);
}

void setInt(VARIANT* result, int32_t value) {
  if (result == nullptr) return;
  result->vt = VT_I4;
  result->lVal = value;
}

class FakeConnection final : public FakeObject {
 public:
  using FakeObject::FakeObject;

  // Returned by reference so that Errors objects and Recordsets read, extend and clear the same
  // vector.
  std::vector<Error>& errors() { return errors_; }
  // What a call left, by ADO's rule; answers the description a failure
  // raises with.
  Text leave(const std::vector<Error>& left, bool failed) {
    if (failed) errors_.clear();
    errors_.insert(errors_.end(), left.begin(), left.end());
    return left.empty() ? Text() : left.front().description;
  }

 protected:
  // The member table maps each name to these numbers, and invokeMember switches on them.
  enum : DISPID {
    kOpen = 1,
    kClose,
    kCursorLocation,
    kErrors,
    kConnectionTimeout,
    kCommandTimeout
  };
  // The table is static so that the returned span stays valid after the call.
  std::span<const Member> members() const override {
    static const std::array<Member, 6> table{{{u"Open", kOpen},
                                              {u"Close", kClose},
                                              {u"CursorLocation", kCursorLocation},
                                              {u"Errors", kErrors},
                                              {u"ConnectionTimeout", kConnectionTimeout},
                                              {u"CommandTimeout", kCommandTimeout}}};
    return table;
  }

  HRESULT invokeMember(DISPID member, WORD flags, std::span<const VARIANT* const> args,
                       VARIANT* result) override;

 private:
  // A property that keeps what is put and answers it.
  HRESULT keptInt(const char16_t* name, int32_t& value, WORD flags,
                  std::span<const VARIANT* const> args, VARIANT* result) {
    // Gets and puts are both logged, told apart by the put flag.
    record(name, flags, args);
    if ((flags & DISPATCH_PROPERTYPUT) != 0) {
      // The put value is taken from the last argument; a put with no arguments stores 0.
      value = args.empty() ? 0 : intOf(args.back());
    } else {
      setInt(result, value);
    }
    return S_OK;
  }

  // Read only by Close, which fails unless an earlier Open succeeded.
  bool open_ = false;
  int32_t cursorLocation_ = 2;      // ADO's default: server-side
  int32_t connectionTimeout_ = 15;  // ADO's defaults, in seconds
  int32_t commandTimeout_ = 30;
  std::vector<Error> errors_;
};

// An Error object holds a copy of one message taken when Item was read, so a later Clear does not
// change it.
class FakeError final : public FakeObject {
 public:
  FakeError(FakeAdo& ado, int index, Error error)
      : FakeObject(ado, "Error", index), error_(std::move(error)) {}

 protected:
  // Description is the default member, so reading an Error's value gives its description.
  enum : DISPID { kDescription = DISPID_VALUE, kNumber = 1, kNativeError, kSqlState, kSource };
  std::span<const Member> members() const override {
    static const std::array<Member, 5> table{{{u"Description", kDescription},
                                              {u"Number", kNumber},
                                              {u"NativeError", kNativeError},
                                              {u"SQLState", kSqlState},
                                              {u"Source", kSource}}};
    return table;
  }
  // Each member is read-only: a put is logged and then answered the same way as a get.
  HRESULT invokeMember(DISPID member, WORD flags, std::span<const VARIANT* const> args,
                       VARIANT* result) override {
    switch (member) {
      case kDescription:
        record(u"Description", flags, args);
        setText(result, error_.description);
        return S_OK;
      case kNumber:
        record(u"Number", flags, args);
        setInt(result, error_.number);
        return S_OK;
      case kNativeError:
        record(u"NativeError", flags, args);
        setInt(result, error_.nativeError);
        return S_OK;
      case kSqlState:
        record(u"SQLState", flags, args);
        setText(result, error_.sqlState);
        return S_OK;
      case kSource:
        record(u"Source", flags, args);
        setText(result, error_.source);
        return S_OK;
      default:
        return DISP_E_MEMBERNOTFOUND;
    }
  }

 private:
  Error error_;
};

// A live view of its Connection's messages.
class FakeErrors final : public FakeObject {
 public:
  // Shares its Connection's id in the log; keepAlive_ holds the Connection while owner_ is used
  // for access.
  FakeErrors(FakeAdo& ado, FakeConnection* owner)
      : FakeObject(ado, "Errors", owner->id()), owner_(owner), keepAlive_(owner) {}

 protected:
  // Item is the default member, so Errors(0) reaches it.
  enum : DISPID { kItem = DISPID_VALUE, kCount = 1, kClear };
  std::span<const Member> members() const override {
    static const std::array<Member, 3> table{
        {{u"Item", kItem}, {u"Count", kCount}, {u"Clear", kClear}}};
    return table;
  }
  HRESULT invokeMember(DISPID member, WORD flags, std::span<const VARIANT* const> args,
                       VARIANT* result) override {
    // Fetched on every call, so Count and Item see messages added after this object was made.
    std::vector<Error>& errors = owner_->errors();
    switch (member) {
      case kCount:
        record(u"Count", flags, args);
        setInt(result, static_cast<int32_t>(errors.size()));
        return S_OK;
      case kClear:
        record(u"Clear", flags, args);
        errors.clear();
        return S_OK;
      case kItem: {
        record(u"Item", flags, args);
        // Exactly one VT_I4 argument counts from 0: with two messages, 0 and 1 succeed and 2, a
        // missing argument or a text index all fail.
        const int32_t index = args.size() == 1 ? intOf(args[0]) : -1;
        if (index < 0 || index >= static_cast<int32_t>(errors.size())) {
          return kAdoError;  // 3265: item not found in this collection
        }
        if (result != nullptr) {
          result->vt = VT_DISPATCH;
          // Each Item read makes a new Error object, so two reads of the same index give distinct
          // objects.
          result->pdispVal = new FakeError(ado_, index, errors[static_cast<size_t>(index)]);
        }
        return S_OK;
      }
      default:
        return DISP_E_MEMBERNOTFOUND;
    }
  }

 private:
  FakeConnection* owner_;
  ComRef keepAlive_;
};

HRESULT FakeConnection::invokeMember(DISPID member, WORD flags,
                                     std::span<const VARIANT* const> args, VARIANT* result) {
  switch (member) {
    // Each read of Errors makes a new object, and all of them view the same vector.
    case kErrors:
      record(u"Errors", flags, args);
      if (result != nullptr) {
        result->vt = VT_DISPATCH;
        result->pdispVal = new FakeErrors(ado_, this);
      }
      return S_OK;
    case kOpen: {
      record(u"Open", flags, args);
      // The script decides by creation index; leave runs on both outcomes, so success appends the
      // messages and failure replaces them.
      const bool opens = ado_.openSucceeds(id());
      const Text raised = leave(ado_.openErrors(id()), !opens);
      if (!opens) {
        raising(raised);
        return kAdoError;
      }
      open_ = true;
      return S_OK;
    }
    case kClose:
      record(u"Close", flags, args);
      // Close on a Connection that never opened, or that is already closed, fails and raises with
      // exceptionText.
      if (!open_) return kAdoError;
      open_ = false;
      return S_OK;
    case kCursorLocation:
      return keptInt(u"CursorLocation", cursorLocation_, flags, args, result);
    case kConnectionTimeout:
      return keptInt(u"ConnectionTimeout", connectionTimeout_, flags, args, result);
    case kCommandTimeout:
      return keptInt(u"CommandTimeout", commandTimeout_, flags, args, result);
    default:
      return DISP_E_MEMBERNOTFOUND;
  }
}

// --- Recordset, Fields, Field ----------------------------------------------

class FakeRecordset;

// Reads its column from the owner's current row on every Value call, so a Field obtained before
// MoveNext shows the new row.
class FakeField final : public FakeObject {
 public:
  // `keepAlive` is empty when the Recordset itself keeps this Field.
  FakeField(FakeAdo& ado, FakeRecordset* owner, ComRef keepAlive, size_t column)
      : FakeObject(ado, "Field", static_cast<int>(column)),
        owner_(owner),
        keepAlive_(std::move(keepAlive)),
        column_(column) {
    // Lets tests check that every Fields and Field object they obtained was released.
    ++ado_.liveFieldObjectsCounter();
  }
  ~FakeField() override { --ado_.liveFieldObjectsCounter(); }

 protected:
  std::span<const Member> members() const override {
    static const std::array<Member, 1> table{{{u"Value", DISPID_VALUE}}};
    return table;
  }
  HRESULT invokeMember(DISPID member, WORD flags, std::span<const VARIANT* const> args,
                       VARIANT* result) override;

 private:
  FakeRecordset* owner_;
  ComRef keepAlive_;
  size_t column_;
};

// Looks up Item by column name on its Recordset; every Fields object is logged with id 0.
class FakeFields final : public FakeObject {
 public:
  FakeFields(FakeAdo& ado, FakeRecordset* owner, ComRef keepAlive)
      : FakeObject(ado, "Fields", 0), owner_(owner), keepAlive_(std::move(keepAlive)) {
    ++ado_.liveFieldObjectsCounter();
  }
  ~FakeFields() override { --ado_.liveFieldObjectsCounter(); }

 protected:
  std::span<const Member> members() const override {
    static const std::array<Member, 1> table{{{u"Item", DISPID_VALUE}}};
    return table;
  }
  HRESULT invokeMember(DISPID member, WORD flags, std::span<const VARIANT* const> args,
                       VARIANT* result) override;

 private:
  FakeRecordset* owner_;
  ComRef keepAlive_;
};

class FakeRecordset final : public FakeObject {
 public:
  using FakeObject::FakeObject;

  bool open() const { return open_; }
  // The column's value in the current row, or nullptr at BOF/EOF.
  const FieldValue* current(size_t column) const {
    // Closed, BOF (position -1) and EOF (position equal to the row count) all answer nullptr, and
    // so does a row shorter than the column index.
    if (!open_ || position_ < 0 || position_ >= static_cast<int>(rows_.size())) return nullptr;
    const Row& row = rows_[static_cast<size_t>(position_)];
    return column < row.size() ? &row[column].second : nullptr;
  }
  // Matches case-insensitively against the first row's names; column is written only on a match.
  bool findColumn(const Text& name, size_t& column) const {
    for (size_t i = 0; i < columns_.size(); ++i) {
      if (sameName(columns_[i], name)) {
        column = i;
        return true;
      }
    }
    return false;
  }
  // A Field for the column: a fresh object, or the one kept per column.
  ComRef field(size_t column) {
    if (!ado_.sameFieldObject) {
      // A fresh Field holds its Recordset through its own reference.
      return ComRef(new FakeField(ado_, this, ComRef(this), column), true);
    }
    auto& kept = kept_[column];
    // A kept Field is held by kept_ and holds no reference back, so the Recordset and its kept
    // Fields do not hold each other.
    if (kept.empty()) kept = ComRef(new FakeField(ado_, this, ComRef(), column), true);
    return kept;
  }

 protected:
  enum : DISPID {
    kCursorLocation = 1,
    kOpen,
    kMovePrevious,
    kMoveFirst,
    kMoveNext,
    kClose,
    kFields,
    kNextRecordset,
    kState
  };
  std::span<const Member> members() const override {
    static const std::array<Member, 9> table{{{u"CursorLocation", kCursorLocation},
                                              {u"Open", kOpen},
                                              {u"MovePrevious", kMovePrevious},
                                              {u"MoveFirst", kMoveFirst},
                                              {u"MoveNext", kMoveNext},
                                              {u"Close", kClose},
                                              {u"Fields", kFields},
                                              {u"NextRecordset", kNextRecordset},
                                              {u"State", kState}}};
    return table;
  }

  HRESULT invokeMember(DISPID member, WORD flags, std::span<const VARIANT* const> args,
                       VARIANT* result) override {
    const int size = static_cast<int>(rows_.size());
    switch (member) {
      // Only logged: a put value is not kept and a get leaves the result untouched.
      case kCursorLocation:
        record(u"CursorLocation", flags, args);
        return S_OK;
      case kOpen: {
        record(u"Open", flags, args);
        // The statement is the first argument and the Connection the optional second.
        if (open_ || args.empty()) return kAdoError;  // 3705: not allowed while open
        // Open sets ActiveConnection, which fails on this Recordset once
        // NextRecordset has handed out a separate one.
        if (steppedPast_) return kAdoError;
        const Text statement = textOf(args[0]);
        // A missing argument or one that is not a fake Connection leaves connection_ null, so
        // messages go nowhere and failures raise with exceptionText.
        connection_ = connectionOf(args.size() > 1 ? args[1] : nullptr);
        const bool fails = ado_.statementFails(statement);
        const Text raised = leave(ado_.statementErrors(statement), fails);
        if (fails) {
          raising(raised);
          return kAdoError;
        }
        // Only statements whose Open succeeded are added.
        ado_.opened.push_back(statement);
        active_ = true;
        // Copies nextSteps and stepErrors so that later script changes leave this Recordset alone;
        // an unscripted statement has no pending steps, so its NextRecordset answers Nothing at
        // once.
        scripted_ = ado_.stepsApplyTo(statement);
        pending_ = scripted_ ? ado_.nextSteps : std::vector<Step>();
        pendingErrors_ = scripted_ ? ado_.stepErrors : std::vector<std::vector<Error>>();
        // A statement without rows leaves it closed.
        show(returnsRows(statement) ? ado_.rows : ado_.batchRows, returnsRows(statement));
        return S_OK;
      }
      case kMovePrevious:
        record(u"MovePrevious", flags, args);
        // From row 0 it moves to BOF (-1); from BOF, or with no rows, it fails.
        if (!open_ || size == 0 || position_ < 0) return kAdoError;  // already at BOF
        --position_;
        return S_OK;
      case kMoveFirst:
        record(u"MoveFirst", flags, args);
        // Succeeds from BOF or EOF as long as there is at least one row.
        if (!open_ || size == 0) return kAdoError;
        position_ = 0;
        return S_OK;
      case kMoveNext:
        record(u"MoveNext", flags, args);
        // From the last row it moves to EOF; from EOF it fails.
        if (!open_ || size == 0 || position_ >= size) return kAdoError;  // already at EOF
        ++position_;
        return S_OK;
      case kClose:
        record(u"Close", flags, args);
        // Clearing active_ makes a NextRecordset after Close fail; rows_ stays until the next Open
        // replaces it.
        if (!open_) return kAdoError;  // 3704: not allowed while closed
        open_ = false;
        active_ = false;
        return S_OK;
      case kFields:
        record(u"Fields", flags, args);
        if (result != nullptr) {
          result->vt = VT_DISPATCH;
          // A new Fields object on each read, holding this Recordset.
          result->pdispVal = new FakeFields(ado_, this, ComRef(this));
        }
        return S_OK;
      case kNextRecordset:
        return nextRecordset(flags, args, result);
      case kState:
        record(u"State", flags, args);
        // 1 for open and 0 for closed, ADO's adStateOpen and adStateClosed.
        setInt(result, open_ ? 1 : 0);
        return S_OK;
      default:
        return DISP_E_MEMBERNOTFOUND;
    }
  }

 private:
  // This Recordset closes on any outcome, and steppedPast_ makes any later Open on it fail.
  HRESULT nextRecordset(WORD flags, std::span<const VARIANT* const> args, VARIANT* result) {
    record(u"NextRecordset", flags, args);
    // Fails before a successful Open, after Close, and once the results were handed to another
    // Recordset.
    if (!active_) return kAdoError;
    steppedPast_ = true;
    open_ = false;
    if (pending_.empty()) {
      // active_ stays true here, so every further call fails as well.
      if (scripted_ && ado_.failForever) return kAdoError;
      active_ = false;
      if (result != nullptr) {
        // Nothing is VT_DISPATCH with a null pointer.
        result->vt = VT_DISPATCH;  // Nothing
        result->pdispVal = nullptr;
      }
      return S_OK;
    }
    // Steps and their messages are taken from the front and paired by index; a step past the end
    // of stepErrors leaves nothing. Example: steps {failure, rows} with stepErrors {{E}}: the
    // first call replaces Errors with {E} and raises E's description while staying active; the
    // second call makes a Recordset holding stepRows.
    const Step step = pending_.front();
    pending_.erase(pending_.begin());
    std::vector<Error> left;
    if (!pendingErrors_.empty()) {
      left = std::move(pendingErrors_.front());
      pendingErrors_.erase(pendingErrors_.begin());
    }
    const Text raised = leave(left, step == Step::failure);
    if (step == Step::failure) {
      raising(raised);
      return kAdoError;
    }
    // The next result in a Recordset of its own that carries the rest of the
    // batch: a statement without rows, or one with stepRows.
    auto* next = new FakeRecordset(ado_, "Recordset", ado_.recordsetCount());
    ado_.addRecordset(ComRef(next, true));
    next->active_ = true;
    next->scripted_ = scripted_;
    next->connection_ = connection_;
    // The rest of the script moves to the new object, and this one is left with nothing pending
    // and inactive.
    next->pending_ = std::move(pending_);
    next->pendingErrors_ = std::move(pendingErrors_);
    pending_.clear();
    pendingErrors_.clear();
    // A Step::result leaves the new Recordset closed, since show is not called.
    if (step == Step::rows) next->show(ado_.stepRows, true);
    active_ = false;
    if (result != nullptr) {
      // The extra reference goes to the caller; addRecordset keeps the fake's own.
      next->AddRef();
      result->vt = VT_DISPATCH;
      result->pdispVal = next;
    }
    return S_OK;
  }

  // Rows shown from the first; with none, open only when `openWithoutRows`.
  void show(const std::vector<Row>& rows, bool openWithoutRows) {
    // Column names come from the first row, and the position starts on that row.
    rows_ = rows;
    open_ = openWithoutRows || !rows_.empty();
    columns_.clear();
    if (!rows_.empty()) {
      for (const auto& column : rows_.front()) columns_.push_back(column.first);
    }
    position_ = 0;
  }
  // Messages go to the Connection the Recordset was opened on.
  Text leave(const std::vector<Error>& left, bool failed) {
    return connection_ != nullptr ? connection_->leave(left, failed) : Text();
  }
  // Accepts the Connection as VT_UNKNOWN or VT_DISPATCH; anything else, a connection string
  // included, gives null.
  static FakeConnection* connectionOf(const VARIANT* v) {
    IUnknown* p = nullptr;
    if (v != nullptr && v->vt == VT_UNKNOWN) p = v->punkVal;
    if (v != nullptr && v->vt == VT_DISPATCH) p = v->pdispVal;
    return dynamic_cast<FakeConnection*>(p);
  }

  bool open_ = false;
  bool active_ = false;       // results of the last Open not stepped through yet
  bool steppedPast_ = false;  // NextRecordset was called on this object
  bool scripted_ = false;     // the last Open's statement follows nextSteps
  std::vector<Row> rows_;
  std::vector<Text> columns_;
  int position_ = 0;  // -1: BOF, rows_.size(): EOF
  std::vector<Step> pending_;
  std::vector<std::vector<Error>> pendingErrors_;  // what each pending step leaves
  // Not a reference of its own, so that tests count the record set's alone;
  // the fake keeps every Connection as long as this object.
  FakeConnection* connection_ = nullptr;
  // Per-column Fields kept while sameFieldObject is set.
  std::map<size_t, ComRef> kept_;
};

// The DISPID is ignored; Item needs exactly one argument naming a column of an open Recordset, so
// a numeric index reads as empty text and fails.
HRESULT FakeFields::invokeMember(DISPID, WORD flags, std::span<const VARIANT* const> args,
                                 VARIANT* result) {
  record(u"Item", flags, args);
  size_t column = 0;
  if (args.size() != 1 || !owner_->open() || !owner_->findColumn(textOf(args[0]), column)) {
    return kAdoError;  // 3265: item not found in this collection
  }
  if (result != nullptr) {
    result->vt = VT_DISPATCH;
    // detach hands the ComRef's reference to the caller.
    result->pdispVal = owner_->field(column).detach();
  }
  return S_OK;
}

HRESULT FakeField::invokeMember(DISPID, WORD flags, std::span<const VARIANT* const> args,
                                VARIANT* result) {
  // A put on Value is logged and then answered as a read.
  record(u"Value", flags, args);
  const FieldValue* value = owner_->current(column_);
  if (value == nullptr) return kAdoError;  // 3021: BOF or EOF
  // mingw-w64 declares VariantCopy's source without const.
  if (result != nullptr) VariantCopy(result, const_cast<VARIANT*>(&value->get()));
  return S_OK;
}

}  // namespace

FakeAdo::FakeAdo() { automation::setTestFactory(&FakeAdo::factory, this); }

FakeAdo::~FakeAdo() {
  automation::setTestFactory(nullptr, nullptr);
  // Let go of the objects while the counters they update still exist.
  recordsets_.clear();
  connections_.clear();
}

// Answers 1 when it made the object, -1 when refused and 0 for any other ProgID; out is cleared
// first, so a refusal leaves it empty.
int32_t FakeAdo::factory(void* context, TextView progId, ComRef& out) {
  auto& self = *static_cast<FakeAdo*>(context);
  out.clear();
  if (sameName(progId, u"ADODB.Connection")) {
    // Example: with 2, Connections 0 and 1 are made and the third and all later ones are refused.
    if (self.refuseConnectionsFrom >= 0 &&
        static_cast<int>(self.connections_.size()) >= self.refuseConnectionsFrom) {
      return -1;
    }
    out = ComRef(new FakeConnection(self, "Connection", static_cast<int>(self.connections_.size())),
                 true);
    self.connections_.push_back(out);
    return 1;
  }
  if (sameName(progId, u"ADODB.Recordset")) {
    // The post-increment counts refused calls too, so with 1 only the second CreateObject is
    // refused; ids follow recordsets_, which also holds NextRecordset results, so ids and creation
    // counts can differ.
    if (self.recordsetCreations_++ == self.refuseRecordsetCreation) return -1;
    out = ComRef(new FakeRecordset(self, "Recordset", static_cast<int>(self.recordsets_.size())),
                 true);
    self.recordsets_.push_back(out);
    return 1;
  }
  return 0;
}

int FakeAdo::count(const std::string& kind, const std::string& member) const {
  return static_cast<int>(callsTo(kind, member).size());
}

// The pointers point into calls and are invalid once more calls are logged.
std::vector<const Call*> FakeAdo::callsTo(const std::string& kind,
                                          const std::string& member) const {
  std::vector<const Call*> found;
  for (const Call& c : calls) {
    if (c.kind == kind && c.member == member) found.push_back(&c);
  }
  return found;
}

// Returns a copy; a reference that is not a fake Connection gives an empty list.
std::vector<Error> FakeAdo::errorsOf(const ComRef& connection) {
  auto* c = dynamic_cast<FakeConnection*>(connection.get());
  return c != nullptr ? c->errors() : std::vector<Error>();
}

int FakeAdo::idOf(const ComRef& r) { return objectIdOf(r.get()); }

// Non-fake objects answer 0.
unsigned long FakeAdo::references(const ComRef& r) {
  auto* object = dynamic_cast<DispatchObject*>(r.get());
  return object != nullptr ? object->referenceCount() : 0;
}

}  // namespace fakeado
