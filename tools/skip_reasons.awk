# Reads ctest's Testing/Temporary/LastTest.log and lists why tests were
# skipped: each reason once, with the first test that gave it and how many
# more did, under a heading naming the build (awk -v kind=release).
#
# Only tests ctest counts as skipped are read, and of their output only the
# GoogleTest skip messages: the line after "<file>:<line>: Skipped" up to the
# next GoogleTest line ("Google Test trace:" and the traces after it, the
# "[  SKIPPED ]" result) or an empty line. A message over several lines is one
# reason, its lines joined with "; ". A failed test is never listed, whatever
# it skipped on the way.

function endMessage() {
    if (!collecting) return
    reasons[++nreasons] = message == "" ? "(no message)" : message
    collecting = 0
}

# The reasons of the test just read, when ctest took it for skipped.
function endTest(   i, m, done) {
    endMessage()
    if (test != "" && skipped) {
        if (nreasons == 0) reasons[++nreasons] = "(no message)"
        for (i = 1; i <= nreasons; i++) {
            m = reasons[i]
            if (m in done) continue
            done[m] = 1
            if (!(m in seen)) { order[++n] = m; first[m] = test }
            seen[m]++
        }
    }
    test = ""; skipped = 0; nreasons = 0; inOutput = 0; afterOutputLine = 0; collecting = 0
}

{ sub(/\r$/, "") }

/^[0-9]+\/[0-9]+ Test: / {
    endTest()
    test = $0
    sub(/^[0-9]+\/[0-9]+ Test: /, "", test)
    sub(/  # GetParam\(\) = .*/, "", test)
    next
}

test != "" && !inOutput && /^Output:$/ { afterOutputLine = 1; next }
afterOutputLine { afterOutputLine = 0; inOutput = 1; next }  # the rule of dashes

inOutput && /^<end of output>$/ { endMessage(); inOutput = 0; next }

inOutput {
    if (/: Skipped$/) {
        endMessage()
        collecting = 1
        message = ""
        next
    }
    if (!collecting) next
    if ($0 == "" || $0 == "Google Test trace:" || /^\[[ =A-Z-]+\]/) { endMessage(); next }
    message = message == "" ? $0 : message "; " $0
    next
}

/^Skip regular expression found in output\./ { skipped = 1 }

END {
    endTest()
    if (n) print "== " kind ": skipped, and why"
    for (i = 1; i <= n; i++) {
        m = order[i]; more = seen[m] - 1
        print "  " first[m] (more ? " and " more " more" : "") ": " m
    }
}
