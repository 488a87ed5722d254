#include "platform/com/event_firing.h"

namespace com {

int FireDispatchEvent(const ConnectionPoint& point, DISPID dispid, const std::vector<Variant>& args) {
  // Each sink gets its own copy: a sink may keep or change what it was given.
  int called = 0;
  const int slots = point.GetSize();
  for (int index = 0; index < slots; ++index) {
    ComPtr<IUnknown> sink = point.GetAt(index);
    if (!sink) continue;
    ComPtr<IDispatch> dispatch = sink.As<IDispatch>();
    if (!dispatch) continue;
    std::vector<VARIANT> reversed(args.size());
    for (std::size_t i = 0; i < args.size(); ++i) VariantCopy(&reversed[i], &args[args.size() - 1 - i]);
    DISPPARAMS params;
    params.rgvarg = reversed.empty() ? nullptr : reversed.data();
    params.cArgs = static_cast<UINT>(reversed.size());
    dispatch->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
    for (VARIANT& arg : reversed) VariantClear(&arg);
    ++called;
  }
  return called;
}

}  // namespace com
