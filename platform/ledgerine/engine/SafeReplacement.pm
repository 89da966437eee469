# The safe replacement of a file by a new copy of it, for the engine's server: the copy is a temporary file
# of our own beside the file, made with O_EXCL and O_NOFOLLOW and locked while it is written, which takes
# the file's name (and its owner, group, extended attributes and permissions) only when it is whole and the
# file has not changed meanwhile. A killed write leaves at most that temporary, which the next write in the
# folder (or a clean) removes once no live process locks it. The server loads this only to write.
package SafeReplacement;
use strict;
use warnings;

use Fcntl qw(O_WRONLY O_RDONLY O_CREAT O_EXCL O_NOFOLLOW O_NONBLOCK LOCK_EX LOCK_NB);
require Time::HiRes;

# The write in progress: its temporary file, which the server removes if it has to end before the rename.
our $temporary;

sub folderOf {
    my ($path) = @_;
    return '.' unless $path =~ m{^(.*)/[^/]*\z}s;
    return length($1) ? $1 : '/';
}

# Our temporaries have this name, and nothing else has it.
my $temporaryPattern = qr/^\.velloran-write-[A-Za-z0-9]{12}\.tmp\z/;
my @nameCharacters = ('A' .. 'Z', 'a' .. 'z', '0' .. '9');

sub sameFile {
    my ($one, $other) = @_;
    return @$one && @$other && $$one[0] == $$other[0] && $$one[1] == $$other[1];
}

# Removes the temporaries in the folder that are provably ours and abandoned: our name, a regular file of
# this user, and locked by no live process (a write keeps its temporary locked until it has its name).
sub removeAbandoned {
    my ($folder) = @_;
    opendir(my $listing, $folder) or return 0;
    my @names;
    while (defined(my $name = readdir($listing))) {
        push @names, $name if ord($name) == 46 and $name =~ $temporaryPattern;
    }
    closedir($listing);
    my $removed = 0;
    for my $name (@names) {
        my $path = "$folder/$name";
        my @info = lstat($path);
        next unless @info and -f _ and $info[4] == $>;
        sysopen(my $handle, $path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK) or next;
        $removed += unlink($path) if flock($handle, LOCK_EX | LOCK_NB) and sameFile([lstat($path)], [stat($handle)]);
        close($handle);
    }
    return $removed;
}

# A folder's listing costs more than a small write once it holds thousands of photos, so a write looks
# for leftovers in its folder only if this process has not looked there in the last seconds. A leftover of
# a write that was killed is removed at once anyway: the client asks a fresh process to clean.
my %lastCleaned;

sub removeAbandonedLately {
    my ($folder) = @_;
    my $now = time;
    return if ($lastCleaned{$folder} // 0) > $now - 10;
    %lastCleaned = () if keys %lastCleaned > 1000;
    $lastCleaned{$folder} = $now;
    removeAbandoned($folder);
}

# A new temporary in the folder, locked, its path in $temporary. O_EXCL and O_NOFOLLOW make a new file
# or fail, whatever was planted at the name.
sub makeTemporary {
    my ($folder) = @_;
    for (1 .. 20) {
        my $path = "$folder/.velloran-write-" . join('', map { $nameCharacters[rand @nameCharacters] } 1 .. 12) . '.tmp';
        $temporary = $path;
        if (sysopen(my $handle, $path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600)) {
            # Another write's clean-up may take the new file for an abandoned one before it is locked; then
            # it holds the lock and removes the file, and another is made. On a file system without locks
            # the temporary goes unlocked, and so no clean-up can prove it abandoned.
            my $locked = flock($handle, LOCK_EX | LOCK_NB);
            my $busy = !$locked && $!{EWOULDBLOCK};
            return $handle if !$busy and sameFile([lstat($path)], [stat($handle)]);
            undef $temporary;
            close($handle);
            next;
        }
        my $error = "$!";
        my $taken = $!{EEXIST};
        undef $temporary;
        next if $taken;
        die { kind => 'writeFailed', message => "No temporary file could be made beside the file: $error" };
    }
    die { kind => 'writeFailed', message => 'No temporary file could be made beside the file' };
}

# The extended attributes (desktop tags, security labels, access lists) go with the photo's new copy. The
# C library's calls are reached through the kernel's own numbers: those of the common machines, else the
# system's table of them (which costs megabytes to load).
my %syscalls;

sub syscallsLoaded {
    return 1 if %syscalls;
    require Config;
    my %known = (
        x86_64 => { listxattr => 194, getxattr => 191, fsetxattr => 190, fgetxattr => 193 },
        aarch64 => { listxattr => 11, getxattr => 8, fsetxattr => 7, fgetxattr => 10 },
    );
    my ($machine) = do { no warnings 'once'; $Config::Config{archname} =~ /^([^-]+)-linux/ };
    if ($machine and $known{$machine}) {
        %syscalls = %{$known{$machine}};
    } elsif (eval { package main; require 'syscall.ph'; 1 }) {
        no strict 'refs';
        %syscalls = map { $_ => &{"main::SYS_$_"}() } qw(listxattr getxattr fsetxattr fgetxattr);
    }
    return %syscalls ? 1 : 0;
}

sub attributeNames {
    my ($path) = @_;
    my $size = syscall($syscalls{listxattr}, "$path", 0, 0);
    return () if $size < 0 and ($!{ENOTSUP} or $!{ENOSYS});
    die { kind => 'writeFailed', message => "The file's extended attributes could not be read: $!" } if $size < 0;
    return () unless $size;
    my $list = "\0" x $size;
    $size = syscall($syscalls{listxattr}, "$path", $list, $size);
    die { kind => 'writeFailed', message => "The file's extended attributes could not be read: $!" } if $size < 0;
    return grep { length } split(/\0/, substr($list, 0, $size));
}

sub attributeValue {
    my ($call, $where, $name) = @_;
    my $size = syscall($call, $where, "$name", 0, 0);
    return undef if $size < 0;
    my $value = "\0" x ($size || 1);
    $size = syscall($call, $where, "$name", $value, length($value));
    return $size < 0 ? undef : substr($value, 0, $size);
}

sub copyAttributes {
    my ($target, $handle) = @_;
    return unless syscallsLoaded();
    for my $name (attributeNames($target)) {
        my $value = attributeValue($syscalls{getxattr}, "$target", $name);
        die { kind => 'writeFailed', message => "The file's extended attribute $name could not be read: $!" }
            unless defined $value;
        next if syscall($syscalls{fsetxattr}, fileno($handle), "$name", $value, length($value), 0) == 0;
        my $error = "$!";
        # A label the new file got anyway (from its folder) needs no setting.
        my $has = attributeValue($syscalls{fgetxattr}, fileno($handle), $name);
        die { kind => 'writeFailed', message => "The file's extended attribute $name could not be kept: $error" }
            unless defined $has and $has eq $value;
    }
}

# The new copy takes the photo's owner, group, attributes and permissions.
sub keepAttributes {
    my ($target, $handle, $origin) = @_;
    my ($mode, $owner, $group) = @$origin[2, 4, 5];
    my @mine = stat($handle);
    if ($mine[4] != $owner or $mine[5] != $group) {
        chown($owner, $group, $handle)
            or die { kind => 'writeFailed', message => "The file's owner and group could not be kept: $!" };
    }
    copyAttributes($target, $handle);
    chmod($mode & 07777, $handle) or die { kind => 'writeFailed', message => "The file's permissions could not be kept: $!" };
}

# What a save by another program would change.
sub identity {
    my ($info) = @_;
    return @$info ? join(':', @$info[0, 1, 7, 9]) : '';
}

# Why the server leaves the file alone, whatever the client checked: a file nobody may write was locked by
# its owner; a copy renamed over another user's file would become ours; a rename cannot keep hard links.
sub writeRefusal {
    my ($target, $info) = @_;
    my ($mode, $links, $owner) = @$info[2, 3, 4];
    use filetest 'access';
    return 'The file is read-only' if ($mode & 0222) == 0 or !-w $target;
    return 'The file belongs to another user' if $owner != $> and $> != 0;
    return "The file has $links names (hard links), which a write would split into separate files" if $links > 1;
    return undef;
}

# A test stops a write at a fixed point: the server says where on the named pipe `pauseAt` gives for it,
# then waits for a line on the pipe beside it (".resume") or to be ended there. A pipe that is gone, or
# that nobody reads, stops nothing.
sub pausePoint {
    my ($pauseAt, $point) = @_;
    my $fifo = $$pauseAt{$point} // return;
    sysopen(my $tell, $fifo, O_WRONLY | O_NONBLOCK) or return;
    syswrite($tell, "$point\n");
    close($tell);
    my $resume;
    1 until sysopen($resume, "$fifo.resume", O_RDONLY) or !$!{EINTR};
    return unless $resume;
    1 until defined sysread($resume, my $line, 64) or !$!{EINTR};
    close($resume);
}

# Told at most twice a second, so that small writes tell nothing.
sub progressTeller {
    my ($size, $tell, $pause) = @_;
    my ($told, $halfway) = (Time::HiRes::time(), 0);
    return sub {
        my ($bytes) = @_;
        if (!$halfway and $bytes * 2 >= $size) {
            $halfway = 1;
            $pause->('half');
        }
        my $now = Time::HiRes::time();
        return if $now - $told < 0.5;
        $told = $now;
        $tell->($bytes);
    };
}

# Writes a new copy of the target through `write`, which prints the copy to the handle it is given and
# returns the library's result (1 written, 2 nothing to change, false failed) followed by its errors; the
# copy takes the target's place once it is whole and the target still is what `origin` (its stat) says.
# `tell` hears the bytes written so far, `pauseAt` names the points a test may stop at ("made": the
# temporary exists; "half": half the file is in it; "renaming": it is whole; "renamed": it has the file's
# name), `warnings` go with a failure, and `written` (an array) takes the new copy's stat as it takes the
# file's place. True when the file changed, false when there was nothing to change; dies with the failure,
# the file untouched and the copy gone.
sub replace {
    my ($target, $origin, %with) = @_;
    my $warnings = $with{warnings};
    my $pause = sub { pausePoint($with{pauseAt} || {}, @_) };
    my $folder = folderOf($target);
    removeAbandonedLately($folder);
    my $handle = makeTemporary($folder);
    my $changed = eval {
        $pause->('made');
        my $glob = do { no warnings 'once'; \do { local *OUTPUT } };
        my $output = tie(*$glob, 'SafeReplacement::Output', handle => $handle,
            progress => progressTeller($$origin[7], $with{tell}, $pause));
        my ($result, @errors) = $with{write}->($glob);
        $output->flush if $result;
        my $diskError = $$output{error};
        undef $output;
        untie *$glob;
        die { kind => 'writeFailed', message => join("\n", "The new copy of the file could not be written: $diskError",
            @errors), warnings => $warnings } if defined $diskError;
        die { kind => 'writeFailed', message => join("\n", @errors ? @errors : ('The file was not written')),
            warnings => $warnings } unless $result;
        return 0 if $result == 2;
        # Our copy in its place would lose what another program saved since the file was read for it.
        die { kind => 'writeFailed', message => 'The file was changed by another program during the write; '
            . 'it keeps what that program saved', warnings => $warnings }
            if identity([Time::HiRes::stat($target)]) ne identity($origin);
        keepAttributes($target, $handle, $origin);
        @{$with{written}} = Time::HiRes::stat($temporary) if $with{written};
        $pause->('renaming');
        rename($temporary, $target)
            or die { kind => 'writeFailed', message => "The new copy of the file could not take its place: $!" };
        undef $temporary;
        $pause->('renamed');
        1;
    };
    my $error = $@;
    unlink($temporary) if defined $temporary;
    undef $temporary;
    close($handle);
    die $error unless defined $changed;
    return $changed;
}

# The temporary as the library writes it: through a buffer of ours, so that a failing disk's own words
# are kept ("No space left on device"), and the bytes written are known and told as progress.
package SafeReplacement::Output;

my $bufferSize = 1 << 18;

sub TIEHANDLE {
    my ($class, %fields) = @_;
    return bless { buffer => '', position => 0, %fields }, $class;
}

sub PRINT {
    my $self = shift;
    return 0 if defined $$self{error};
    $$self{buffer} .= join('', @_);
    return length($$self{buffer}) < $bufferSize ? 1 : $self->flush;
}

sub PRINTF {
    my ($self, $format, @values) = @_;
    return $self->PRINT(sprintf($format, @values));
}

sub WRITE {
    my ($self, $data, $length, $offset) = @_;
    return $self->PRINT(substr($data, $offset // 0, $length)) ? $length : undef;
}

sub BINMODE { 1 }
sub EOF { 1 }
sub FILENO { fileno($_[0]{handle}) }
sub TELL { $_[0]{position} + length($_[0]{buffer}) }
sub CLOSE { $_[0]->flush }

sub SEEK {
    my ($self, $position, $whence) = @_;
    $self->flush or return 0;
    my $at = sysseek($$self{handle}, $position, $whence) or return 0;
    $$self{position} = $at + 0;
    return 1;
}

sub flush {
    my ($self) = @_;
    return 0 if defined $$self{error};
    while (length $$self{buffer}) {
        my $count = syswrite($$self{handle}, $$self{buffer});
        unless (defined $count) {
            next if $!{EINTR};
            $$self{error} = "$!";
            return 0;
        }
        substr($$self{buffer}, 0, $count, '');
        $$self{position} += $count;
    }
    $$self{progress}->($$self{position});
    return 1;
}

1;
