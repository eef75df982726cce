#!/usr/bin/env bash
# The viewer executable carries no test driver, fake or test hook: those live in the test
# support libraries only. Usage: product_symbols.sh VIEWER
set -euo pipefail
viewer="$1"
symbols=$(nm -C "$viewer")
if [ -z "$symbols" ]; then
    echo "no symbols read from $viewer" >&2
    exit 1
fi
forbidden='CDialogDriver|QtDialogDriver|RunModalWithDriver|ModalScript|SetZeroAllocFailure|ManualClock|MessageBoxHook|FakeCamera|TestPlatform|TestBackend|DriverHolder|HostileFrameRig|RecordingDialogItems|testing::'
if hits=$(grep -E "$forbidden" <<<"$symbols"); then
    echo "test code in the viewer:" >&2
    echo "$hits" | head -n 20 >&2
    exit 1
fi
# The check can see: the product's own dialog class is there.
grep -q 'CzolvEYE3DUSB_SampleDlg' <<<"$symbols"
echo "no test code in $viewer"
