/*
 * Drives a dispatch implementation only through its late-bound IDispatch surface. Recorder builds
 * on DispatchImpl with the member table kRecorderInfo and records what each member receives. The
 * Call helper packs arguments into DISPPARAMS last-first, as a caller does, and the Ref helpers
 * build by-reference variants that point at the test's own variables. The tests check argument
 * order, by-reference outputs, how mismatched calls are rejected and which argErr positions they
 * report, case-blind name lookup, and type information taken from the table.
 */
#include "platform/com/dispatch_impl.h"
#include "platform/com/object.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace com;

namespace {

constexpr IID kIidRecorder = MakeGuid("{0A0B0C0D-1111-2222-3333-444455556666}");

// Each entry gives dispid, name, parameters with types, and doc text. GetIDsOfNames maps a
// parameter name to its zero-based position, so plSize is 3. GetTypeInfo reports cFuncs as the
// entry count, 3 here.
const InterfaceInfo kRecorderInfo{
    kIidRecorder,
    "IRecorder",
    "IRecorder Interface",
    TYPEFLAG_FDUAL | TYPEFLAG_FDISPATCHABLE,
    {
        {1, "Configure", {{"bstrName", VT_BSTR}, {"lRate", VT_I4}, {"bEnabled", VT_I4}}, "Sets things."},
        {2, "Stop", {}, "Stops."},
        {16,
         "GetInfo",
         {{"bstrId", VT_BSTR}, {"lMax", VT_I4}, {"pbstrFile", VT_BYREF | VT_BSTR}, {"plSize", VT_BYREF | VT_I4}},
         "Fills two outputs."},
    }};

// Declares no methods of its own, so every call reaches the Recorder by dispid through
// IDispatch::Invoke.
struct IRecorder : IDispatch {
  static constexpr IID iid = kIidRecorder;
  using base_interface = IDispatch;
};

class Recorder : public DispatchImpl<IRecorder> {
 public:
  Recorder() : DispatchImpl(kRecorderInfo) {}
  // The tests obtain IDispatch with As<IDispatch>, so this must answer for IDispatch as well as
  // IRecorder.
  HRESULT InternalQueryInterface(REFIID riid, void** ppv) { return QueryInterfaceOf<IRecorder>(this, riid, ppv); }

  // Holds one entry per Configure or Stop, in call order. It stays empty when every call is
  // rejected before reaching InvokeMember.
  std::vector<std::string> calls;

 protected:
  // Index 0 of args is the first declared parameter, even though rgvarg holds that argument last.
  // Calls whose count or types do not fit never get here.
  HRESULT InvokeMember(const MemberInfo& member, DispArgs& args, VARIANT*) override {
    switch (member.dispid) {
      case 1:
        // For example, "Jazz FM", 128 and -1 give "Configure(Jazz FM,128,-1)".
        calls.push_back("Configure(" + args.String(0) + "," + std::to_string(args.Long(1)) + "," +
                        std::to_string(args.Long(2)) + ")");
        return S_OK;
      case 2:
        calls.push_back("Stop()");
        return S_OK;
      case 16:
        // Returning before any SetString or SetLong leaves the caller's BSTR and LONG exactly as
        // they were.
        if (args.String(0).empty()) return S_OK;  // outputs stay as they were
        // The new text builds on the incoming value: "previous" with id "abc" becomes
        // "previous/update-abc.txt".
        args.SetString(2, args.OutString(2) + "/update-" + args.String(0) + ".txt");
        // For example, 7 + 28 * 1000 = 28007.
        args.SetLong(3, args.OutLong(3) + args.Long(1) * 1000);
        return S_OK;
    }
    // Reached only for a dispid that has no case above.
    return DISP_E_MEMBERNOTFOUND;
  }
};

// Calls a method late-bound; `args` in declaration order, reversed here as a
// caller does.
HRESULT Call(IDispatch* target, DISPID dispid, std::vector<Variant> args, UINT* argErr = nullptr,
             WORD flags = DISPATCH_METHOD) {
  // rgvarg[0] must hold the last argument. VariantCopy copies a by-reference variant's pointer, so
  // the callee's writes still reach the test's variables.
  std::vector<VARIANT> reversed(args.size());
  for (std::size_t i = 0; i < args.size(); ++i) VariantCopy(&reversed[i], &args[args.size() - 1 - i]);
  DISPPARAMS params;
  params.rgvarg = reversed.data();
  params.cArgs = static_cast<UINT>(reversed.size());
  // No result or exception info is asked for. argErr, when given, receives the rgvarg position of
  // a rejected argument.
  const HRESULT hr = target->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, nullptr, nullptr, argErr);
  // Frees the copies, such as copied BSTRs. By-reference entries leave the variables they point at
  // untouched.
  for (VARIANT& v : reversed) VariantClear(&v);
  return hr;
}

// The variant only borrows value, which must outlive the call that uses it.
Variant Ref(LONG* value) {
  Variant v;
  v.vt = VT_I4 | VT_BYREF;
  v.plVal = value;
  return v;
}

Variant Ref(BSTR* value) {
  Variant v;
  v.vt = VT_BSTR | VT_BYREF;
  v.pbstrVal = value;
  return v;
}

}  // namespace

TEST(Dispatch, InvokeTakesArgumentsLastFirstAndHandsThemOverInOrder) {
  auto recorder = MakeObject<Recorder>();
  ComPtr<IDispatch> dispatch = recorder.As<IDispatch>();
  ASSERT_TRUE(dispatch);

  // Arguments are listed in declaration order; Call reverses them before Invoke.
  EXPECT_EQ(Call(dispatch.get(), 1, {Variant("Jazz FM"), Variant(LONG{128}), Variant(LONG{-1})}), S_OK);
  EXPECT_EQ(Call(dispatch.get(), 2, {}), S_OK);
  EXPECT_EQ(recorder->calls, (std::vector<std::string>{"Configure(Jazz FM,128,-1)", "Stop()"}));
}

TEST(Dispatch, ByReferenceOutputsAreFilledOrLeftAlone) {
  auto recorder = MakeObject<Recorder>();
  ComPtr<IDispatch> dispatch = recorder.As<IDispatch>();

  // The test owns this BSTR and frees it at the end; a successful call replaces it.
  BSTR file = SysAllocString(u"previous");
  LONG size = 7;
  ASSERT_EQ(Call(dispatch.get(), 16, {Variant("abc"), Variant(LONG{28}), Ref(&file), Ref(&size)}), S_OK);
  // The method saw the values on entry; the old string was freed and replaced.
  EXPECT_EQ(Utf8FromBstr(file), "previous/update-abc.txt");
  EXPECT_EQ(size, 28007);

  // An empty id takes the early return, so both outputs keep their previous values.
  ASSERT_EQ(Call(dispatch.get(), 16, {Variant(""), Variant(LONG{28}), Ref(&file), Ref(&size)}), S_OK);
  EXPECT_EQ(Utf8FromBstr(file), "previous/update-abc.txt");
  EXPECT_EQ(size, 28007);
  SysFreeString(file);
}

TEST(Dispatch, RejectsCallsThatDoNotFitTheMember) {
  auto recorder = MakeObject<Recorder>();
  ComPtr<IDispatch> dispatch = recorder.As<IDispatch>();
  LONG size = 0;
  BSTR file = nullptr;

  struct Case {
    DISPID dispid;
    std::vector<Variant> args;
    HRESULT expected;
    UINT argErr;  // position in rgvarg (last argument = 0), checked for type errors
  };
  std::vector<Case> cases;
  // 99 is not a dispid in the table.
  cases.push_back({99, {}, DISP_E_MEMBERNOTFOUND, 0});
  // Stop declares no parameters.
  cases.push_back({2, {Variant(LONG{1})}, DISP_E_BADPARAMCOUNT, 0});
  // Configure needs all three arguments.
  cases.push_back({1, {Variant("x"), Variant(LONG{1})}, DISP_E_BADPARAMCOUNT, 0});
  // "fast" cannot become a number. lRate is the second of three arguments, so its rgvarg position
  // is 1.
  cases.push_back({1, {Variant("x"), Variant("fast"), Variant(LONG{1})}, DISP_E_TYPEMISMATCH, 1});
  // An output must be a reference of its type.
  cases.push_back({16, {Variant("a"), Variant(LONG{1}), Ref(&size), Ref(&size)}, DISP_E_TYPEMISMATCH, 1});
  // plSize requires VT_BYREF|VT_I4 and gets a plain LONG. As the last argument, it sits at
  // position 0.
  cases.push_back({16, {Variant("a"), Variant(LONG{1}), Ref(&file), Variant(LONG{0})}, DISP_E_TYPEMISMATCH, 0});
  for (const Case& c : cases) {
    // Starts at 99 so a case only passes if the callee actually wrote the position.
    UINT argErr = 99;
    EXPECT_EQ(Call(dispatch.get(), c.dispid, c.args, &argErr), c.expected) << c.dispid;
    if (c.expected == DISP_E_TYPEMISMATCH) {
      EXPECT_EQ(argErr, c.argErr) << c.dispid;
    }
  }
  // Stop is a method, so a property get on it is not found.
  EXPECT_EQ(Call(dispatch.get(), 2, {}, nullptr, DISPATCH_PROPERTYGET), DISP_E_MEMBERNOTFOUND);
  // None of the rejected calls reached InvokeMember.
  EXPECT_TRUE(recorder->calls.empty());

  // Numbers given as text or short integers are taken as the caller's language would.
  Variant shortRate;
  shortRate.vt = VT_I2;
  shortRate.iVal = 56;
  // Both arguments are converted to long: the VT_I2 56 and the text "-1".
  EXPECT_EQ(Call(dispatch.get(), 1, {Variant("x"), shortRate, Variant("-1")}), S_OK);
  EXPECT_EQ(recorder->calls.back(), "Configure(x,56,-1)");
}

TEST(Dispatch, NamesResolveWithoutRegardToCase) {
  auto recorder = MakeObject<Recorder>();
  ComPtr<IDispatch> dispatch = recorder.As<IDispatch>();

  std::u16string method = u"getinfo";
  std::u16string param = u"PLSIZE";
  std::u16string unknown = u"Nope";
  LPOLESTR names[] = {method.data(), param.data(), unknown.data()};
  DISPID ids[3];
  // With a count of 2, only the first two names are looked up. The second is a parameter of the
  // first and yields its position (plSize is 3).
  EXPECT_EQ(dispatch->GetIDsOfNames(IID_NULL, names, 2, LOCALE_USER_DEFAULT, ids), S_OK);
  EXPECT_EQ(ids[0], 16);
  EXPECT_EQ(ids[1], 3);  // parameter position
  // One unknown name fails the whole call, yet ids[2] is still set to DISPID_UNKNOWN.
  EXPECT_EQ(dispatch->GetIDsOfNames(IID_NULL, names, 3, LOCALE_USER_DEFAULT, ids), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(ids[2], DISPID_UNKNOWN);
  EXPECT_EQ(dispatch->GetIDsOfNames(IID_NULL, &names[2], 1, LOCALE_USER_DEFAULT, ids), DISP_E_UNKNOWNNAME);
}

TEST(Dispatch, TypeInfoDescribesTheInterface) {
  auto recorder = MakeObject<Recorder>();
  ComPtr<IDispatch> dispatch = recorder.As<IDispatch>();
  ComPtr<ITypeInfo> info;
  ASSERT_EQ(dispatch->GetTypeInfo(0, LOCALE_USER_DEFAULT, info.Put()), S_OK);

  TYPEATTR* attr = nullptr;
  ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
  EXPECT_EQ(attr->guid, kIidRecorder);
  // One function per table entry.
  EXPECT_EQ(attr->cFuncs, 3);
  EXPECT_TRUE(attr->wTypeFlags & TYPEFLAG_FDUAL);
  // Every GetTypeAttr must be paired with this release.
  info->ReleaseTypeAttr(attr);

  Bstr name;
  Bstr doc;
  ASSERT_EQ(info->GetDocumentation(16, name.Put(), doc.Put(), nullptr, nullptr), S_OK);
  EXPECT_EQ(name.utf8(), "GetInfo");
  EXPECT_EQ(doc.utf8(), "Fills two outputs.");
  // MEMBERID_NIL asks for the interface's own doc text.
  ASSERT_EQ(info->GetDocumentation(MEMBERID_NIL, nullptr, doc.Put(), nullptr, nullptr), S_OK);
  EXPECT_EQ(doc.utf8(), "IRecorder Interface");
  // 5 matches no dispid.
  EXPECT_EQ(info->GetDocumentation(5, nullptr, doc.Put(), nullptr, nullptr), TYPE_E_ELEMENTNOTFOUND);

  BSTR names[4];
  UINT count = 0;
  // For dispid 1 this gives the method name followed by its three parameter names, 4 in all.
  ASSERT_EQ(info->GetNames(1, names, 4, &count), S_OK);
  ASSERT_EQ(count, 4u);
  EXPECT_EQ(Utf8FromBstr(names[0]), "Configure");
  EXPECT_EQ(Utf8FromBstr(names[3]), "bEnabled");
  // The caller owns and frees each returned BSTR.
  for (UINT i = 0; i < count; ++i) SysFreeString(names[i]);
}
