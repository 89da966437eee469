# The engine's server as a process of the pool: how it ends with the program it serves, what it readies
# between requests, and the pool's other servers, which it starts from itself so that a pool pays for one
# start-up of the library. The client hands the first server more sets of standard streams, on
# descriptors 3 on (input, answers and errors each). With "--pool" the server starts a server for each set
# at once, once it has readied the writer; with "--spare" each set waits until the client asks on it, and
# the server starts one for it between two requests of its own. Each new server is a fork made the
# client's child, as the first server is, so that the client waits for it, times it out and kills it like
# a process it started; its standard streams become its set's, and nothing of the other sets stays open
# in it. The server loads this from beside itself at its start.
package ServerPool;
use strict;
use warnings;

# The server's folder, which holds this module and the one it writes with.
my $folder = __FILE__ =~ m{^(.*)/[^/]*\z}s ? (length($1) ? $1 : '/') : '.';

# The server's command line: "--pool COUNT" or "--spare COUNT" (above); "--address-space BYTES", the most
# memory the server may map (two gibibytes unless given); and, for tests only, "--pause-at POINT FIFO"
# (repeatable), a point at which a write stops (SafeReplacement.pm names them) until a test lets it go on.
# Limits the process and has it end with its client; returns the points writes stop at.
my ($poolSize, $spareCount);
sub begin {
    my (@arguments) = @_;
    my (%pauseAt, $addressSpace);
    while (@arguments) {
        if (@arguments >= 3 and $arguments[0] eq '--pause-at') {
            my (undef, $point, $fifo) = splice(@arguments, 0, 3);
            $pauseAt{$point} = $fifo;
        } elsif (@arguments >= 2 and $arguments[0] eq '--pool' and $arguments[1] =~ /^[1-9][0-9]?\z/) {
            (undef, $poolSize) = splice(@arguments, 0, 2);
        } elsif (@arguments >= 2 and $arguments[0] eq '--spare' and $arguments[1] =~ /^[1-9][0-9]?\z/) {
            (undef, $spareCount) = splice(@arguments, 0, 2);
        } elsif (@arguments >= 2 and $arguments[0] eq '--address-space' and $arguments[1] =~ /^[1-9][0-9]{0,18}\z/) {
            (undef, $addressSpace) = splice(@arguments, 0, 2);
        } else {
            last;
        }
    }
    limitAddressSpace($addressSpace // 2 << 30);
    endWithClient();
    return %pauseAt;
}

# POSIX is loaded only as the server ends: loaded at its start, it would hold back the first answer,
# which the viewer's window waits for.
sub endNow {
    {
        no warnings 'once';
        unlink($SafeReplacement::temporary) if defined $SafeReplacement::temporary;
    }
    require POSIX;
    POSIX::_exit(0);
}

# The server ends with the program it serves: its input ends when the client goes, and a client that
# dies during a long request is noticed by its parent changing. A signal or the parent's end during a
# write removes that write's temporary first; the photo itself is only ever replaced whole. The same
# alarm ends a read that passes its time limit (within()).
my ($parent, $deadline, $passed);
sub endWithClient {
    $parent = getppid();
    $SIG{ALRM} = sub {
        endNow() if getppid() != $parent;
        return alarm 1 unless defined $deadline;
        my $left = $deadline - Time::HiRes::time();
        if ($left <= 0) {
            $passed->();
            endNow();
        }
        Time::HiRes::alarm($left < 1 ? $left : 1);
    };
    $SIG{$_} = \&endNow for qw(TERM INT HUP);
    $SIG{PIPE} = 'IGNORE';
    alarm 1;
}

# Runs `work` within `seconds` (none: without a limit) and returns what it returns. Past the limit,
# `passing` answers for the request and the server ends: the library may hold anything of a file half
# read, and a fresh process serves the next request. Perl takes the alarm between two of its steps, so a
# single step that never ends is left to the client's own deadline.
sub within {
    my ($seconds, $passing, $work) = @_;
    return $work->() unless defined $seconds;
    require Time::HiRes;
    ($deadline, $passed) = (Time::HiRes::time() + $seconds, $passing);
    Time::HiRes::alarm($seconds < 0.001 ? 0.001 : $seconds < 1 ? $seconds : 1);
    my $result = eval { $work->() };
    my $error = $@;
    ($deadline, $passed) = ();
    alarm 1;
    die $error unless defined $result;
    return $result;
}

# The kernel's number of a call the C library makes: that of the common machines, else the system's table
# of them (which costs megabytes to load).
sub syscallNumber {
    my ($name, %known) = @_;
    require Config;
    my ($machine) = do { no warnings 'once'; $Config::Config{archname} =~ /^([^-]+)-linux/ };
    return $known{$machine} if $machine and $known{$machine};
    no strict 'refs';
    return eval { package main; require 'syscall.ph'; &{"main::SYS_$name"}() };
}

# A file that makes the library take memory without end fails when the server's address space is used
# up, instead of the machine's memory: the server ends with "Out of memory!", and the client replaces it.
sub limitAddressSpace {
    my ($bytes) = @_;
    my $number = syscallNumber('prlimit64', x86_64 => 302, aarch64 => 261);
    my ($addressSpace, $limits) = (9, "\0" x 16);
    if (defined $number and syscall($number, 0, $addressSpace, 0, $limits) == 0) {
        my (undef, $hard) = unpack('Q2', $limits);
        $bytes = $hard if $hard < $bytes;
        return if syscall($number, 0, $addressSpace, pack('Q2', $bytes, $hard), 0) == 0;
    }
    print STDERR "the engine's address space could not be limited: $!\n";
}

# Each directory a write rewrites asks the library which of its entries are directories it must edit or
# add, which it finds by walking every tag its table knows: for a small photo, more than half of the write.
# The answer depends only on the table, the directory's parent and the directories the new values name,
# so it is worked out once for each of those and handed out as a copy (the library changes what it gets).
my %directoriesToWrite;
sub directoriesToWrite {
    my ($walk, $writer, $table, $parent) = @_;
    my ($edit, $add) = ($$writer{EDIT_DIRS} || {}, $$writer{ADD_DIRS} || {});
    # A table that gained tags since (the library adds some as it meets them) is walked again.
    my $key = join("\0", "$table", scalar(keys %$table), $parent // $$table{GROUPS}{0} // '',
        (map { "$_=" . ($$edit{$_} // '') } sort keys %$edit), '',
        (map { "$_=" . ($$add{$_} // '') } sort keys %$add));
    %directoriesToWrite = () if keys %directoriesToWrite > 1000;
    my $found = $directoriesToWrite{$key} //= [$walk->($writer, $table, $parent)];
    return wantarray ? ({%{$$found[0]}}, {%{$$found[1]}}) : {%{$$found[0]}};
}

# What writes need beyond reads, loaded with the first write rather than at start.
my $writingLoaded;
sub loadWriting {
    return if $writingLoaded;
    require Cwd;
    require Time::HiRes;
    require "$folder/SafeReplacement.pm";
    require 'Image/ExifTool/Writer.pl';
    my $walk = \&Image::ExifTool::GetAddDirHash;
    {
        no warnings 'redefine';
        *Image::ExifTool::GetAddDirHash = sub ($$;$) { directoriesToWrite($walk, @_) };
    }
    $writingLoaded = 1;
}

# A server's first write compiles the library's writer, which takes many times a small write. An idle
# server does that in steps instead, each once no request has come for a moment, so that the first write
# waits for nothing and a request that comes during a step waits for that step alone. The tags warmed are
# those edits write most, each of which loads the library's tables that know its name.
my $warmWriter;
my @readySteps = (
    (map { my $file = $_; sub { require "Image/ExifTool/$file" } }
        qw(Writer.pl WriteExif.pl WriteXMP.pl WriteIPTC.pl WritePhotoshop.pl)),
    \&loadWriting,
    sub { SafeReplacement::syscallsLoaded() },
    # (In list context, so that the library gives its warnings back instead of printing them.)
    (map { my $tag = $_; sub { my @set = ($warmWriter ||= Image::ExifTool->new)->SetNewValue($tag,
        '2000:01:01 00:00:00', Shift => 0, Protected => 1) } }
        qw(DateTimeOriginal CreateDate ModifyDate Artist Copyright Orientation XMP-dc:Title XMP-dc:Subject
           IPTC:Keywords GPSLatitude)),
    # A whole write of the smallest JPEG, in memory.
    sub { my $out; ($warmWriter ||= Image::ExifTool->new)->WriteInfo(\"\xff\xd8\xff\xda\x00\x02\xff\xd9", \$out) },
    sub { undef $warmWriter },
);

sub readyStep {
    my $step = shift @readySteps;
    eval { $step->(); 1 } or print STDERR "warming the writer: $@";
}

# The spare sets of streams still unused, each [input, answers, errors, the input's handle].
my @spares;

# Returns once a request waits on the standard input, after the steps that fit before it; meanwhile starts
# a server for each spare set the client asks on. In such a new server it returns at once, for that
# server's own requests. `serving` gives what a new server needs to answer its first request.
sub waitForRequest {
    my (%serving) = @_;
    while (@readySteps or @spares) {
        my $listened = '';
        vec($listened, fileno(STDIN), 1) = 1;
        vec($listened, fileno($$_[3]), 1) = 1 for @spares;
        # With the writer loaded, this waits for a request or a spare's start, whichever comes first.
        my $found = select(my $ready = $listened, undef, undef, @readySteps ? 0.1 : undef);
        next if $found < 0;
        if ($found > 0) {
            my @asked = grep { vec($ready, fileno($$_[3]), 1) } @spares;
            return unless @asked;
            startSpare($_, %serving) and return for @asked;
            next;
        }
        readyStep();
    }
}

# A process that is its parent's sibling (CLONE_PARENT with SIGCHLD): a fork whose child is the client's
# own. 0 in the new process, its id in this one, -1 when none could be made.
sub forkSibling {
    my ($number) = @_;
    return defined $number ? syscall($number, 0x8000 | 17, 0, 0, 0, 0) : -1;
}

# Closes descriptors Perl holds no handle of: each through a handle made on it for the purpose.
sub closeDescriptors {
    my ($mode, @descriptors) = @_;
    for my $descriptor (@descriptors) {
        my $handle;
        close($handle) if open($handle, "$mode&=", $descriptor);
    }
}

# The new server's answers and errors go to the set's descriptors; what the library prints goes with the
# errors, as in the first server.
sub takeOutputs {
    my ($answers, $output, $errors, $what) = @_;
    my ($out, $err);
    open($out, '>&=', $output) and open($answers, '>&', $out) or die "cannot take the $what answers: $!\n";
    open($err, '>&=', $errors) and open(STDERR, '>&', $err) or die "cannot take the $what errors: $!\n";
    open(STDOUT, '>&', \*STDERR) or die "cannot redirect the standard output: $!\n";
    binmode($_) for \*STDIN, $answers;
    close($_) for $out, $err;
    # A new process has no alarm of its own.
    alarm 1;
}

# In a server started for a slot: its standard streams become the slot's, and nothing of the others stays.
sub takeSlot {
    my ($slot, $slots, $answers) = @_;
    my ($input, $output, $errors) = @$slot;
    my $in;
    open($in, '<&=', $input) and open(STDIN, '<&', $in) or die "cannot take the pool's input: $!\n";
    close($in);
    takeOutputs($answers, $output, $errors, "pool's");
    my @others = grep { $_ != $slot } @$slots;
    closeDescriptors('<', map { $$_[0] } @others);
    closeDescriptors('>', map { @$_[1, 2] } @others);
}

# "--pool COUNT": a server for each set at once, with the writer ready. True in each new server, which serves its set from then
# on; false in this one, which has closed every set (a set whose server could not start ends at once for
# its client, which starts a server anew).
sub startPool {
    my ($count, $answers) = @_;
    # The writer, loaded once here, is every server's.
    readyStep() while @readySteps;
    my @slots = map { [3 + 3 * $_, 4 + 3 * $_, 5 + 3 * $_] } 0 .. $count - 1;
    my $number = syscallNumber('clone', x86_64 => 56, aarch64 => 220);
    for my $slot (@slots) {
        my $pid = forkSibling($number);
        if ($pid == 0) {
            takeSlot($slot, \@slots, $answers);
            return 1;
        }
        print STDERR "could not start a server of the pool: $!\n" if $pid < 0;
    }
    closeDescriptors('<', map { $$_[0] } @slots);
    closeDescriptors('>', map { @$_[1, 2] } @slots);
    return 0;
}

# The pool's other servers, as the command line asks: started now, or kept for later.
sub startOthers {
    my ($answers) = @_;
    startPool($poolSize, $answers) if $poolSize;
    takeSpares($spareCount) if $spareCount;
}

# "--spare COUNT": the sets kept until the client asks on one.
sub takeSpares {
    my ($count) = @_;
    for my $index (0 .. $count - 1) {
        my @slot = (3 + 3 * $index, 4 + 3 * $index, 5 + 3 * $index);
        my $in;
        if (open($in, '<&=', $slot[0])) {
            push @spares, [@slot, $in];
        } else {
            print STDERR "a spare set of streams is missing: $!\n";
        }
    }
}

# Gives the spare's first request to a server started from this one for it, or closes an unused spare.
sub startSpare {
    my ($spare, %with) = @_;
    @spares = grep { $_ != $spare } @spares;
    my $first = $with{readRequest}->($$spare[3]);
    my $pid = -1;
    if (defined $first) {
        # Started at once, even before the writer is loaded here: a server that reads starts reading
        # now, and each loads the writer while it is idle or at its first write.
        $pid = forkSibling(syscallNumber('clone', x86_64 => 56, aarch64 => 220));
        if ($pid == 0) {
            # Nothing of the other sets stays here, and this server's streams become the spare's.
            my @others = @spares;
            @spares = ();
            close($$_[3]) for @others;
            closeDescriptors('>', map { @$_[1, 2] } @others);
            open(STDIN, '<&', $$spare[3]) or die "cannot take the spare's input: $!\n";
            close($$spare[3]);
            takeOutputs($with{answers}, @$spare[1, 2], "spare's");
            $with{answer}->($first);
            return 1;
        }
        print STDERR "could not start a spare server: $!\n" if $pid < 0;
    }
    # Closed here, the set's client sees it end, and starts a server anew if it still needs one.
    close($$spare[3]);
    closeDescriptors('>', @$spare[1, 2]);
    return 0;
}

1;
