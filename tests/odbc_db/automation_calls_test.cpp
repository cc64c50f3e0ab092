// The four automation operations as an object sees them: names, argument
// order and types, the property-put convention, results, and failures that
// answer 0 without throwing.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "odbc_db/automation/automation.h"
#include "odbc_db/automation/automation_backend.h"
#include "platform/thread.h"
#include "tests/odbc_db/automation_fake_object.h"
#include "tests/odbc_db/automation_values.h"

namespace {

using automation::callMethod;
using automation::getProperty;
using automation::setProperty;

class AutomationCalls : public ::testing::Test {
 protected:
  // The raw pointer stays valid for the whole test because object_ holds the reference; it is used
  // to script answers and read the recorded calls.
  FakeObject* fake_ = FakeObject::create();
  ComRef object_{fake_, true};  // takes the creator's reference
};

TEST_F(AutomationCalls, LooksMembersUpWithoutRegardToCase) {
  for (const char16_t* name : {u"Open", u"OPEN", u"open", u"oPeN"}) {
    EXPECT_EQ(callMethod(object_, name, {}), 1);
  }
  ASSERT_EQ(fake_->calls.size(), 4u);
  // All four spellings resolve to the same member id, so the lookup ignores case.
  for (const FakeObject::Call& c : fake_->calls) EXPECT_EQ(c.id, FakeObject::kOpen);
}

TEST_F(AutomationCalls, MethodGetsItsArgumentsInOrderAndTyped) {
  FakeObject* other = FakeObject::create();
  const ComRef connection(other, true);
  ASSERT_EQ(callMethod(object_, u"Open",
                       {FieldValue::text(u"select 1"), FieldValue::object(connection),
                        FieldValue::int32(-1), FieldValue::int32(16)}),
            1);
  ASSERT_EQ(fake_->calls.size(), 1u);
  const FakeObject::Call& c = fake_->calls[0];
  EXPECT_EQ(c.flags, DISPATCH_METHOD);
  // Each FieldValue kind maps to one variant type, here text, object, int32 and int32, in the
  // order the arguments were given.
  EXPECT_EQ(c.types, (std::vector<VARTYPE>{VT_BSTR, VT_DISPATCH, VT_I4, VT_I4}));
  EXPECT_EQ(c.values[0].toText(), u"select 1");
  // The callee gets the same IDispatch pointer the ComRef holds.
  EXPECT_EQ(c.values[1].get().pdispVal, static_cast<IDispatch*>(other));
  EXPECT_EQ(c.values[2].toInteger(), -1);
  EXPECT_EQ(c.values[3].toInteger(), 16);
}

TEST_F(AutomationCalls, PropertyPutAndGet) {
  ASSERT_EQ(setProperty(object_, u"cursorLocation", FieldValue::int32(3)), 1);
  // Scripts the next Invoke of Item to succeed and return this text.
  fake_->script(FakeObject::kItem, S_OK, FieldValue::text(u"the field"));
  FieldValue out = FieldValue::int32(99);  // replaced by the result
  ASSERT_EQ(getProperty(object_, u"Item", {FieldValue::text(u"name")}, out), 1);

  ASSERT_EQ(fake_->calls.size(), 2u);
  // The put's value arrives as the last (only) argument, named DISPID_PROPERTYPUT
  // (the base refuses a put without it).
  EXPECT_EQ(fake_->calls[0].id, FakeObject::kCursorLocation);
  EXPECT_EQ(fake_->calls[0].flags, DISPATCH_PROPERTYPUT);
  // The lower-case name still reaches the CursorLocation member, and its single argument is typed
  // VT_I4.
  EXPECT_EQ(fake_->calls[0].types, (std::vector<VARTYPE>{VT_I4}));
  EXPECT_EQ(fake_->calls[0].values[0].toInteger(), 3);

  EXPECT_EQ(fake_->calls[1].flags, DISPATCH_PROPERTYGET);
  EXPECT_EQ(fake_->calls[1].types, (std::vector<VARTYPE>{VT_BSTR}));
  EXPECT_EQ(fake_->calls[1].values[0].toText(), u"name");
  EXPECT_EQ(out.toText(), u"the field");
}

TEST_F(AutomationCalls, PropertyAsObjectOrAsVariant) {
  FakeObject* fields = FakeObject::create();
  const ComRef fieldsRef(fields, true);

  struct Case {
    const char* what;
    FieldValue result;
    int32_t answer;
    bool holdsFields;
  };
  {
    // An object result, or an IUnknown result the code asks for IDispatch, answers 1; a number or
    // an empty value answers 0 and leaves `out` empty.
    const Case cases[] = {
        {"dispatch result", FieldValue::object(fieldsRef), 1, true},
        {"unknown result, asked for IDispatch", FieldValue::unknown(fieldsRef), 1, true},
        {"a number is no object", FieldValue::int32(5), 0, false},
        {"empty is no object", FieldValue(), 0, false},
    };
    for (const Case& c : cases) {
      fake_->script(FakeObject::kFields, S_OK, c.result);
      // `out` starts out holding something, so the check below shows each read replaces it even
      // when the answer is 0.
      ComRef out(fake_);  // replaced, whatever the outcome
      EXPECT_EQ(getProperty(object_, u"Fields", {}, out), c.answer) << c.what;
      EXPECT_EQ(out.get(), c.holdsFields ? static_cast<IDispatch*>(fields) : nullptr) << c.what;
    }
  }
  // As a variant the same read gives the object itself inside the value.
  fake_->script(FakeObject::kFields, S_OK, FieldValue::object(fieldsRef));
  FieldValue value;
  ASSERT_EQ(getProperty(object_, u"Fields", {}, value), 1);
  EXPECT_EQ(value.type(), VT_DISPATCH);
  EXPECT_EQ(value.get().pdispVal, static_cast<IDispatch*>(fields));
  // Drops the value's reference to `fields` before the count is checked.
  value.clear();

  // Only the script and `fieldsRef` hold references now.
  fake_->script(FakeObject::kFields, S_OK);
  // After the rescript drops the previous result, a count of 1 is `fieldsRef` alone, so none of
  // the five reads above kept an extra reference.
  EXPECT_EQ(fields->referenceCount(), 1u);
}

TEST_F(AutomationCalls, MethodWithAnObjectResult) {
  FakeObject* next = FakeObject::create();
  const ComRef nextRef(next, true);
  fake_->script(FakeObject::kNextRecordset, S_OK, FieldValue::object(nextRef));
  ComRef out;
  ASSERT_EQ(callMethod(object_, u"NextRecordset", {}, out), 1);
  EXPECT_EQ(out.get(), static_cast<IDispatch*>(next));
  // A method read for an object result is invoked with both the method and property-get flags.
  EXPECT_EQ(fake_->calls.back().flags, DISPATCH_METHOD | DISPATCH_PROPERTYGET);

  // Nothing: the call worked, and there is no object.
  fake_->script(FakeObject::kNextRecordset, S_OK);
  // S_OK with no result still answers 1; `out` is emptied rather than left holding `next`.
  EXPECT_EQ(callMethod(object_, u"NextRecordset", {}, out), 1);
  EXPECT_TRUE(out.empty());

  fake_->script(FakeObject::kNextRecordset, E_FAIL);
  // A failing HRESULT answers 0 and leaves `out` empty.
  EXPECT_EQ(callMethod(object_, u"NextRecordset", {}, out), 0);
  EXPECT_TRUE(out.empty());
}

TEST_F(AutomationCalls, MethodResultIsReleased) {
  FakeObject* returned = FakeObject::create();
  const ComRef returnedRef(returned, true);
  fake_->script(FakeObject::kOpen, S_OK, FieldValue::object(returnedRef));
  ASSERT_EQ(callMethod(object_, u"Open", {}), 1);
  fake_->script(FakeObject::kOpen, S_OK);
  // The rescript released the fake's copy, so a count of 1 shows that callMethod without an out
  // parameter released the returned object.
  EXPECT_EQ(returned->referenceCount(), 1u);
}

TEST_F(AutomationCalls, FailuresAnswerZero) {
  fake_->script(FakeObject::kOpen, E_FAIL);
  fake_->script(FakeObject::kCursorLocation, DISP_E_EXCEPTION);
  fake_->script(FakeObject::kItem, DISP_E_EXCEPTION);
  fake_->script(FakeObject::kFields, DISP_E_EXCEPTION);
  FieldValue value = FieldValue::int32(1);
  ComRef out(fake_);
  // Each of the four members reaches Invoke and fails; the outputs, seeded with a value and an
  // object, come back empty.
  EXPECT_EQ(callMethod(object_, u"Open", {FieldValue::text(u"x")}), 0);
  EXPECT_EQ(setProperty(object_, u"CursorLocation", FieldValue::int32(3)), 0);
  EXPECT_EQ(getProperty(object_, u"Item", {FieldValue::text(u"x")}, value), 0);
  EXPECT_TRUE(value.isEmpty());
  EXPECT_EQ(getProperty(object_, u"Fields", {}, out), 0);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(fake_->calls.size(), 4u);

  // An unknown name never reaches Invoke.
  EXPECT_EQ(callMethod(object_, u"Reopen", {}), 0);
  // The call count is unchanged: name lookup failed before Invoke.
  EXPECT_EQ(fake_->calls.size(), 4u);
}

// What a failed call met stays readable until the next call: the exception's
// own code and texts when the object raised one, else the HRESULT alone.
TEST_F(AutomationCalls, AFailedCallKeepsWhatItMetUntilTheNextCall) {
  struct Case {
    const char* what;
    std::function<void(FakeObject&)> script;
    const char16_t* member;
    int32_t code;
    Text source;
    Text description;
  };
  // The expected code is the exception's scode if it has one, the call's DISP_E_EXCEPTION if not,
  // the bare HRESULT when nothing was raised, and DISP_E_UNKNOWNNAME from the name lookup, with
  // empty texts in the last two.
  const Case cases[] = {
      {"raised with a code",
       [](FakeObject& f) {
         f.raise(FakeObject::kOpen, E_FAIL, u"ADODB.Connection",
                 u"[FreeTDS][SQL Server]Login failed for user 'sa'.");
       },
       u"Open", E_FAIL, u"ADODB.Connection", u"[FreeTDS][SQL Server]Login failed for user 'sa'."},
      // EXCEPINFO may leave scode 0 (wCode instead): the call's own HRESULT then.
      {"raised without a code",
       [](FakeObject& f) {
         f.raise(FakeObject::kOpen, 0, u"ADODB.Recordset",
                 u"Operation is not allowed when the object is open.");
       },
       u"Open", DISP_E_EXCEPTION, u"ADODB.Recordset",
       u"Operation is not allowed when the object is open."},
      {"failed without raising", [](FakeObject& f) { f.script(FakeObject::kOpen, E_FAIL); },
       u"Open", E_FAIL, u"", u""},
      {"unknown member", [](FakeObject&) {}, u"Reopen", DISP_E_UNKNOWNNAME, u"", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.script(*fake_);
    EXPECT_EQ(callMethod(object_, c.member, {}), 0);
    const automation::CallError& e = automation::lastError();
    EXPECT_EQ(e.code, c.code);
    EXPECT_EQ(e.source, c.source);
    EXPECT_EQ(e.description, c.description);

    fake_->script(FakeObject::kOpen, S_OK);
    // A later successful call clears code, source and description, so every case starts from a
    // clean error.
    EXPECT_EQ(callMethod(object_, u"Open", {}), 1);
    EXPECT_EQ(automation::lastError().code, 0);
    EXPECT_TRUE(automation::lastError().source.empty());
    EXPECT_TRUE(automation::lastError().description.empty());
  }
}

TEST_F(AutomationCalls, EveryPropertyAndMethodCallNotesItsOutcome) {
  using Call = std::function<int32_t(const ComRef&)>;
  const struct {
    const char* what;
    DISPID member;
    Call call;
  } calls[] = {
      {"getProperty as object", FakeObject::kFields,
       [](const ComRef& o) {
         ComRef out;
         return getProperty(o, u"Fields", {}, out);
       }},
      {"getProperty as value", FakeObject::kItem,
       [](const ComRef& o) {
         FieldValue out;
         return getProperty(o, u"Item", {FieldValue::int32(0)}, out);
       }},
      {"setProperty", FakeObject::kCursorLocation,
       [](const ComRef& o) { return setProperty(o, u"CursorLocation", FieldValue::int32(3)); }},
      {"callMethod", FakeObject::kOpen, [](const ComRef& o) { return callMethod(o, u"Open", {}); }},
      {"callMethod with an object result", FakeObject::kNextRecordset,
       [](const ComRef& o) {
         ComRef out;
         return callMethod(o, u"NextRecordset", {}, out);
       }},
  };
  FakeObject* fields = FakeObject::create();
  const ComRef fieldsRef(fields, true);
  for (const auto& c : calls) {
    SCOPED_TRACE(c.what);
    // Each form first fails with a raised exception, then succeeds on an object result, which the
    // object-result forms need to answer 1.
    fake_->raise(c.member, E_FAIL, u"ADODB.Recordset", u"raised");
    EXPECT_EQ(c.call(object_), 0);
    EXPECT_EQ(automation::lastError().description, u"raised");
    fake_->script(c.member, S_OK, FieldValue::object(fieldsRef));
    EXPECT_EQ(c.call(object_), 1);
    EXPECT_EQ(automation::lastError().code, 0);
    EXPECT_TRUE(automation::lastError().description.empty());
  }
}

// The objects belong to one thread; so does what their failures left.
TEST_F(AutomationCalls, EachThreadReadsOnlyItsOwnLastError) {
  // Leaves an error on the main thread for the other thread to not see.
  fake_->raise(FakeObject::kOpen, E_FAIL, u"ADODB.Connection", u"this thread's");
  ASSERT_EQ(callMethod(object_, u"Open", {}), 0);

  struct Seen {
    int32_t atStart = -1;
    int32_t afterFailure = -1;
    Text description = u"unset";
  } seen;
  platform::Thread other;
  ASSERT_TRUE(other.start(
      [](void* context) {
        auto& s = *static_cast<Seen*>(context);
        // A new thread starts with code 0 although the main thread holds a failure.
        s.atStart = automation::lastError().code;
        // An empty reference answers E_INVALIDARG and sets no description.
        callMethod(ComRef(), u"Open", {});  // no object: fails without raising
        s.afterFailure = automation::lastError().code;
        s.description = automation::lastError().description;
      },
      &seen));
  other.join();
  EXPECT_EQ(seen.atStart, 0);
  EXPECT_EQ(seen.afterFailure, E_INVALIDARG);
  EXPECT_TRUE(seen.description.empty());
  // The other thread's failure did not overwrite this thread's error.
  EXPECT_EQ(automation::lastError().code, E_FAIL);
  EXPECT_EQ(automation::lastError().description, u"this thread's");
}

TEST(AutomationOnEmptyReference, EveryOperationAnswersZero) {
  const ComRef none;
  FieldValue value = FieldValue::int32(1);
  // `out` starts empty and must still be empty after every failed call.
  ComRef out(ComRef{});
  EXPECT_EQ(callMethod(none, u"Open", {}), 0);
  EXPECT_EQ(callMethod(none, u"NextRecordset", {}, out), 0);
  EXPECT_EQ(setProperty(none, u"CursorLocation", FieldValue::int32(3)), 0);
  EXPECT_EQ(getProperty(none, u"Value", {}, value), 0);
  EXPECT_TRUE(value.isEmpty());
  EXPECT_EQ(getProperty(none, u"Fields", {}, out), 0);
  EXPECT_TRUE(out.empty());
}

// createObject asks the test factory first; what it declines goes on to the
// backend in use.
struct FactoryLog {
  std::u16string asked;
  FakeObject* made = nullptr;
};

// Records what it was asked for, makes an object only for "ADODB.Connection" and returns 0 to
// decline anything else.
int32_t makeConnections(void* context, TextView progId, ComRef& out) {
  auto* log = static_cast<FactoryLog*>(context);
  log->asked = Text(progId);
  if (progId != u"ADODB.Connection") return 0;
  log->made = FakeObject::create();
  // attach takes the creation reference rather than adding one.
  out.attach(log->made);
  return 1;
}

TEST(CreateObject, TestFactoryFirstThenTheBackend) {
  FactoryLog log;
  // Registers the factory with `log` as its context; it is unregistered at the end so later tests
  // reach the backend.
  automation::setTestFactory(makeConnections, &log);
  ComRef made;
  EXPECT_EQ(automation::createObject(u"ADODB.Connection", made), 1);
  EXPECT_EQ(made.get(), static_cast<IDispatch*>(log.made));

  ComRef none(made);
  // The factory declines the name and the backend cannot create it either, so the answer is 0 and
  // `none`, seeded with `made`, is emptied.
  EXPECT_EQ(automation::createObject(u"No.SuchClass", none), 0);
  EXPECT_EQ(log.asked, u"No.SuchClass");
  EXPECT_TRUE(none.empty());
  automation::setTestFactory(nullptr, nullptr);
}

// What asking for the system's ADO gives: it, where COM is (Windows), else
// the object model over ODBC.
#ifdef _WIN32
constexpr automation::Backend kWhenAdoIsAsked = automation::Backend::ado;
#else
// Without COM, asking for ADO falls back to the ODBC object model.
constexpr automation::Backend kWhenAdoIsAsked = automation::Backend::odbc;
#endif

TEST(Backend, AdoOnlyWhereThereIsCom) {
  // The backend is global, so the previous one is restored at the end for the other tests.
  const automation::Backend before = automation::backend();
  automation::setBackend(automation::Backend::ado);
  EXPECT_EQ(automation::backend(), kWhenAdoIsAsked);
  // And back from it.
  automation::setBackend(automation::Backend::odbc);
  EXPECT_EQ(automation::backend(), automation::Backend::odbc);
  automation::setBackend(before);
}

}  // namespace
