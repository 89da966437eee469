#!/usr/bin/perl
# The metadata engine's server: loads Image::ExifTool once and answers framed requests on its standard
# input until that input ends. A frame is a decimal byte count, a line break, then that many bytes of
# JSON. Every string in a frame stands for bytes: the client writes each byte of 0x80 and above as
# \u00XX, and so does this server (ASCII output), so file names and values that are not UTF-8 travel
# unchanged. Nothing in a request is ever run or read as an option: names and values go to the library
# as data.
#
# What the client sends, and what this server answers:
#   {"op": "hello"}
#       -> {"ok": 1, "server": "ledgerine-engine", "protocol": P, "version": V, "pid": this process's id}
#   {"op": "read", "binary": 0|1, "composite": 0|1, "unknown": 0|1, "files": [F, ...]}
#       -> {"ok": 1, "files": [...]}, one entry a file in the order asked: {"tags": [[group, name, table,
#          description, printed value, raw value when it differs], ...], "errors": [...], "warnings": [...]},
#          or {"failure": {"kind": K, "message": M}} for a file that could not be read at all
#   {"op": "write", "file": F, "assignments": [{"group": G or "", "name": N, "raw": 0|1,
#    "values": [V, ...] or null to delete}, ...]}
#       -> {"ok": 1, "changed": 0|1, "warnings": [...]}
#   {"op": "write", "files": [{"file": F, "assignments": [...]}, ...]}
#       -> as each file is done, a frame {"file": I, then the fields of a write's answer or failure}, the
#          first key first; then {"ok": 1}. Files given the same assignments as the file written before them
#          (in this request or an earlier one) share the values set once.
#   {"op": "export", "type": "exif"|"mie"|"exv"|"icc"|"vrd", "file": F}
#       -> {"ok": 1, "content": base64 bytes, "warnings": [...]}
#   {"op": "list", "file": F}
#       -> {"ok": 1, "tags": [[group, name, printed value], ...]}: the tags the engine's command lists
#          with -G1 -a -b, in its order: every place's copy, derived tags, the engine's own version,
#          warning and error, binary data as "base64:" text; a tag held twice in one place once
#   {"op": "clean", "file": F}: removes what killed writes left beside the file
#       -> {"ok": 1, "removed": N}
# A request that fails is answered {"ok": 0, "kind": K, "message": M}. While a write advances, frames
# {"progress": BYTES} come before its answer, so that a slow write is not taken for a hung one.
#
# A read, a listing and an export end within the "limit" (milliseconds) the request gives, a read's for
# each of its files ("limits"): past it the answer is {"ok": 0, "kind": "timedOut", "file": I for the
# file of a read} and the server ends.
#
# A write never touches the photo until its new copy is whole: SafeReplacement.pm, beside this server and
# loaded only to write, makes the copy and puts it in the photo's place. ServerPool.pm, beside it too,
# reads the server's command line, bounds its memory, ends it with its client, loads and readies the
# writer, and starts the pool's other servers from this one.
use strict;
use warnings;

use Image::ExifTool;
use JSON::XS;

our $protocol = 2;

# What the library prints on its own goes to the error stream: the answer stream carries frames only.
open(my $answers, '>&', \*STDOUT) or die "cannot keep the answer stream: $!\n";
binmode($answers);
open(STDOUT, '>&', \*STDERR) or die "cannot redirect the standard output: $!\n";
binmode(STDIN);
$| = 1;

# The modules that go with this server sit beside it, wherever it was found.
my $serverFolder = __FILE__ =~ m{^(.*)/[^/]*\z}s ? (length($1) ? $1 : '/') : '.';
$serverFolder = "./$serverFolder" unless $serverFolder =~ m{^/};

require "$serverFolder/ServerPool.pm";
my %pauseAt = ServerPool::begin(@ARGV);

# Loaded now, while the client starts, rather than at the first photo.
require Image::ExifTool::Exif;
require Image::ExifTool::GPS;
require Image::ExifTool::IPTC;
require Image::ExifTool::XMP;
require Image::ExifTool::Photoshop;
require Image::ExifTool::MakerNotes;

my $decoder = JSON::XS->new->allow_nonref(0)->max_depth(16);
my $encoder = JSON::XS->new->ascii->allow_nonref;
# Assignments as a key: the same ones in any order of their members give the same text.
my $assignmentsKey = JSON::XS->new->canonical;

# Pseudo tags that would move, link or rename the file, or read another file, instead of storing a value.
my %fileActions = map { lc($_) => 1 } qw(Directory FilePath HardLink SymLink TestName Geotag Geosync Geotime
    TagsFromFile AllTagsFromFile);

# The tags each container sidecar takes from the file, as the engine's own command names them.
my %sidecarTags = (
    exif => ['all:all'],
    mie  => ['all:all'],
    exv  => ['exif:all', 'iptc:all', 'xmp:all', 'comment'],
    icc  => ['icc_profile'],
    vrd  => ['canonvrd'],
);
my %sidecarForced = (icc => 'ICC_Profile', vrd => 'CanonVRD');

sub readFully {
    my ($length, $from) = @_;
    $from //= \*STDIN;
    my $data = '';
    while (length($data) < $length) {
        my $count = sysread($from, $data, $length - length($data), length($data));
        if (!defined $count) {
            next if $!{EINTR};
            return undef;
        }
        return undef if $count == 0;
    }
    return $data;
}

sub readRequest {
    my ($from) = @_;
    $from //= \*STDIN;
    my $header = '';
    while (1) {
        my $byte;
        my $count = sysread($from, $byte, 1);
        if (!defined $count) {
            next if $!{EINTR};
            return undef;
        }
        return undef if $count == 0;
        last if $byte eq "\n";
        return undef if $byte !~ /^[0-9]$/ or length($header) >= 10;
        $header .= $byte;
    }
    return undef if $header eq '';
    return readFully($header + 0, $from);
}

sub writeAnswer {
    my ($answer) = @_;
    writeFrame($encoder->encode($answer));
}

sub writeFrame {
    my ($body) = @_;
    my $frame = length($body) . "\n" . $body;
    while (length $frame) {
        my $written = syswrite($answers, $frame);
        if (!defined $written) {
            next if $!{EINTR};
            ServerPool::endNow();
        }
        substr($frame, 0, $written, '');
    }
}

# A request's text as bytes: the client sends bytes as code points 0 to 255.
sub bytes {
    my ($text) = @_;
    return undef unless defined $text;
    die { kind => 'request', message => 'a text that is not a string' } if ref $text;
    utf8::downgrade($text, 1) or die { kind => 'request', message => 'a text that is not bytes' };
    return $text;
}

# A text of the library as bytes, whatever form it holds it in.
sub outBytes {
    my ($text) = @_;
    utf8::encode($text) if utf8::is_utf8($text);
    $text =~ tr/\0//d;
    return $text;
}

sub base64 {
    my ($data) = @_;
    return Image::ExifTool::XMP::EncodeBase64($data, 1);
}

# Binary data as the engine's command gives it: text when it is printable UTF-8, else base64.
sub binaryText {
    my ($data) = @_;
    utf8::encode($data) if utf8::is_utf8($data);
    if ($data =~ /[^\x09\x0a\x0d\x20-\x7e\x80-\xf7]/ or Image::ExifTool::IsUTF8(\$data) < 0) {
        return 'base64:' . base64($data);
    }
    return $data;
}

# A structure field's JSON as the engine's command writes it: numbers and true/false bare.
sub structureText {
    my ($value) = @_;
    if (ref $value eq 'HASH') {
        my @keys = $$value{_ordered_keys_} ? @{$$value{_ordered_keys_}} : sort keys %$value;
        return '{' . join(',', map { $encoder->encode(outBytes($_)) . ':' . structureText($$value{$_}) }
            grep { $_ ne '_ordered_keys_' } @keys) . '}';
    }
    if (ref $value eq 'ARRAY') {
        return '[' . join(',', map { structureText($_) } @$value) . ']';
    }
    my $text = ref $value eq 'SCALAR' ? binaryText($$value) : outBytes($value);
    return lc($text) if $text =~ /^(true|false)$/i;
    return $text if $text =~ /^-?(\d|[1-9]\d{1,14})(\.\d{1,16})?(e[-+]?\d{1,3})?$/i;
    return $encoder->encode($text);
}

# One value for the answer: a text, or a list of texts. A structure is its compact JSON text.
sub valueOut {
    my ($value, $binary, $inList) = @_;
    return undef unless defined $value;
    if (ref $value eq 'SCALAR') {
        return binaryText($$value) if $binary;
        my $data = $$value;
        return $data =~ /^Binary data \d+ bytes$/ ? "($data, use -b option to extract)"
            : '(Binary data ' . length($data) . ' bytes, use -b option to extract)';
    }
    if (ref $value eq 'ARRAY') {
        return structureText($value) if $inList;
        return [map { my $item = valueOut($_, $binary, 1); defined $item ? $item : '' } @$value];
    }
    return structureText($value) if ref $value eq 'HASH';
    return outBytes($value);
}

sub sameValue {
    my ($a, $b) = @_;
    return 0 if defined($a) != defined($b);
    return 1 unless defined $a;
    return 0 if ref($a) ne ref($b);
    return $a eq $b unless ref $a;
    return 0 if @$a != @$b;
    for my $index (0 .. $#$a) {
        return 0 if $$a[$index] ne $$b[$index];
    }
    return 1;
}

sub fileFailure {
    my ($file) = @_;
    my @info = stat($file);
    unless (@info) {
        return { kind => 'notFound', message => "$!" } if $!{ENOENT} or $!{ENOTDIR};
        return { kind => 'unreadable', message => "$!" };
    }
    return { kind => 'notRegular', message => -d _ ? 'a folder' : 'not a regular file' } unless -f _;
    return undef;
}

my $reader;

# Building the derived tags costs the library more than reading the file's own. Unless they are asked
# for, the library builds at the end of a read only the few it builds the same way that are no
# derivation but data stored in the file (the thumbnail and preview images), while the file is open.
my $buildAllComposites = \&Image::ExifTool::BuildCompositeTags;
# Which of the table's tags are derived is looked up anew only when the table has gained or lost tags.
my ($derivedCount, @derivedNames) = (-1);
sub buildStoredImages {
    my ($self) = @_;
    my $table = Image::ExifTool::GetTagTable('Image::ExifTool::Composite');
    if (keys %$table != $derivedCount) {
        my $default = ($$table{GROUPS} || {})->{0} // 'Composite';
        @derivedNames = grep {
            ref $$table{$_} eq 'HASH' and $$table{$_}{Name}
                and ((($$table{$_}{Groups} || {})->{0}) // $default) eq 'Composite'
        } keys %$table;
        $derivedCount = keys %$table;
    }
    my @derived = grep { exists $$table{$_} } @derivedNames;
    my %derived;
    @derived{@derived} = delete @$table{@derived};
    my $built = eval { $buildAllComposites->($self); 1 };
    my $error = $@;
    @$table{keys %derived} = values %derived;
    die $error unless $built;
}

# What a save by another program, or another file put in a path's place, changes: the file's device, inode,
# size and time of change. A read tells it, and a write that carries it is refused once the file differs.
sub identity {
    my (@info) = @_;
    return @info ? join(':', @info[0, 1, 7, 9]) : '';
}

sub readOne {
    my ($file, $request) = @_;
    my $failure = fileFailure($file);
    return { failure => $failure } if $failure;
    # Before the read: a file that changes while it is read is not the one its identity names.
    require Time::HiRes;
    my $identity = identity(Time::HiRes::stat($file));

    $reader ||= Image::ExifTool->new;
    my $binary = $$request{binary} ? 1 : 0;
    $reader->Options(Duplicates => 1, List => 1, Charset => 'UTF8', Binary => $binary,
        NoPDFList => $binary, Unknown => $$request{unknown} ? 1 : 0);
    {
        no warnings 'redefine';
        local *Image::ExifTool::BuildCompositeTags = \&buildStoredImages unless $$request{composite};
        $reader->ExtractInfo($file);
    }

    my (@tags, @errors, @warnings, %first);
    for my $key ($reader->GetFoundTags('File')) {
        my $group = $reader->GetGroup($key, 1) || 'Unknown';
        # Derived tags are left out unless asked for; the thumbnail and preview images, built the same
        # way, belong to the place that holds them.
        next if !$$request{composite} and ($group eq 'Composite' or $reader->GetGroup($key, 0) eq 'Composite');
        # Both forms at once: the stored value is converted once, then printed from it.
        my ($numeric, $value) = $reader->GetValue($key, 'Both');
        next unless defined $value;
        if ($group eq 'ExifTool') {
            my $name = Image::ExifTool::GetTagName($key);
            push @errors, outBytes($value) if $name eq 'Error';
            push @warnings, outBytes($value) if $name eq 'Warning';
            next;
        }
        # Data blocks the command also leaves out unless asked for by name.
        next if ref $value and $binary and $$reader{TAG_INFO}{$key}{Protected};
        my $printed = valueOut($value, $binary);
        next unless defined $printed;
        my @entry = ($group, Image::ExifTool::GetTagName($key), $reader->GetTableName($key) || '',
            outBytes($reader->GetDescription($key) // ''), $printed);
        unless (ref $value eq 'SCALAR') {
            if (defined $numeric and ref $numeric ne 'SCALAR') {
                my $raw = valueOut($numeric, $binary);
                push @entry, $raw unless sameValue($raw, $printed);
            }
        }
        # A tag held twice in one place: the copy the library prefers (its key has no copy number) comes
        # first, as the command prints it.
        my $place = "$group\0$entry[1]";
        if (defined $first{$place} and $key !~ / \(\d+\)$/) {
            my $at = $first{$place};
            splice(@tags, $at, 0, \@entry);
            for (values %first) { $_++ if $_ >= $at }
            $first{$place} = $at;
            next;
        }
        $first{$place} //= scalar @tags;
        push @tags, \@entry;
    }
    return { tags => \@tags, errors => \@errors, warnings => \@warnings, identity => $identity };
}

sub opList {
    my ($request) = @_;
    my $file = bytes($$request{file});
    die { kind => 'request', message => 'no file' } unless defined $file;
    my $failure = fileFailure($file);
    return { ok => 0, %$failure } if $failure;

    $reader ||= Image::ExifTool->new;
    $reader->Options(Duplicates => 1, List => 1, Charset => 'UTF8', Binary => 1, NoPDFList => 1, Unknown => 0);
    $reader->ExtractInfo($file);
    my @tags;
    # Grouped as the command groups them: each place where it first appears, the file's order inside it.
    for my $key ($reader->GetFoundTags('Group1')) {
        my $group = $reader->GetGroup($key, 1) || 'Unknown';
        # A further copy in the place that holds the preferred one is left out, as the command does.
        next if $key =~ /^(.*?) ?\(/ and defined $reader->GetValue($1) and $group eq $reader->GetGroup($1, 1);
        my $value = $reader->GetValue($key);
        next unless defined $value;
        next if ref $value and $$reader{TAG_INFO}{$key}{Protected};
        my $printed = valueOut($value, 1);
        next unless defined $printed;
        push @tags, [$group, Image::ExifTool::GetTagName($key), $printed];
    }
    return { ok => 1, tags => \@tags };
}

# Reads within the limit the request gives; past it, answers so for the file `index` names, and ends.
sub within {
    my ($limit, $index, $work) = @_;
    die { kind => 'request', message => 'a time limit that is no count' } if defined $limit and $limit !~ /^\d{1,9}\z/;
    return ServerPool::within(defined $limit ? $limit / 1000 : undef, sub { writeAnswer({ ok => 0,
        kind => 'timedOut', message => "not read within $limit ms", defined $index ? (file => $index) : () }) }, $work);
}

sub opRead {
    my ($request) = @_;
    my ($files, $limits) = @$request{qw(files limits)};
    die { kind => 'request', message => 'no file list' } unless ref $files eq 'ARRAY';
    die { kind => 'request', message => 'no limit for each file' } if $limits and (ref $limits ne 'ARRAY' or @$limits != @$files);
    return { ok => 1, files => [map { my $index = $_;
        within($limits && $$limits[$index], $index, sub { readOne(bytes($$files[$index]), $request) }) } 0 .. $#$files] };
}

sub plainName {
    my ($name) = @_;
    return defined $name && length($name) <= 128 && $name =~ /^[A-Za-z0-9_][A-Za-z0-9_-]*$/ && lc($name) ne 'all';
}

# What the library said of the file it wrote: its errors, returned, and its warnings, added to the list.
# They are the values it holds under those names (and their copies, "Warning (1)"), read as they are: asking
# the library for them would sort through all it holds, which costs more than a small write.
sub messages {
    my ($writer, $warnings) = @_;
    my $values = $$writer{VALUE} || {};
    my @errors;
    for my $key (sort grep { /^(?:Error|Warning)(?: \(\d+\))?\z/ } keys %$values) {
        next unless defined $$values{$key} and !ref $$values{$key};
        my $text = outBytes($$values{$key});
        if ($key =~ /^Error/) { push @errors, $text } else { push @$warnings, $text }
    }
    return @errors;
}

# Writes the file's tags into a new copy, which takes the file's place once it is whole and the file has
# not changed meanwhile. True when the file changed, false when there was nothing to change; dies with
# the failure, the file untouched and the copy gone.
sub writeContent {
    my ($writer, $target, $origin, $warnings, $written) = @_;
    return SafeReplacement::replace($target, $origin,
        write => sub {
            my ($output) = @_;
            my $result = $writer->WriteInfo($target, $output);
            return ($result, messages($writer, $warnings));
        },
        tell => sub { writeAnswer({ progress => $_[0] }) }, pauseAt => \%pauseAt, warnings => $warnings,
        written => $written);
}

# Of the file's own entries a write sets only its name and its dates, on the file itself once its tags
# are written; the others would change who may read it.
my %fileEntries = map { lc($_) => 1 } qw(FileName FileModifyDate FileCreateDate);

# The library's objects that a file's assignments make, their values set: one for the file's tags
# ("content"), one for its own entries ("entries"). Answers the refusal instead when an assignment may not
# be written.
sub preparedWriters {
    my ($assignments) = @_;
    my (%writers, @warnings, %accepted, $newName);
    for my $assignment (@$assignments) {
        die { kind => 'request', message => 'an assignment is not an object' } unless ref $assignment eq 'HASH';
        my ($group, $name) = (bytes($$assignment{group} // ''), bytes($$assignment{name}));
        unless ((length($group) == 0 or plainName($group)) and plainName($name)) {
            return { refusal => { ok => 0, kind => 'invalidAssignment', message => "$group:$name" } };
        }
        # A family number ("1System") or a tag's ID would pick the tag in another way than its group's name.
        if ($group =~ /^\d/ or $group =~ /^ID-/i) {
            return { refusal => { ok => 0, kind => 'invalidAssignment',
                                  message => "$group:$name names its group with a number" } };
        }
        # Writing these moves or links the file, or reads another one, instead of storing a value.
        if ($fileActions{lc $name}) {
            return { refusal => { ok => 0, kind => 'invalidAssignment', message => "$group:$name cannot be written" } };
        }
        my $tag = ($group eq '' ? '' : "$group:") . $name . ($$assignment{raw} ? '#' : '');
        my $values = $$assignment{values};
        my @items = defined $values ? (ref $values eq 'ARRAY' ? @$values : ($values)) : ();
        my $isEntry = $fileEntries{lc $name} && ($group eq '' or $group =~ /^(File|System)$/i);
        if ($isEntry and lc($name) eq 'filename') {
            return { refusal => { ok => 0, kind => 'invalidAssignment', message => "$group:$name cannot be removed" } }
                unless @items;
            for my $item (@items) {
                my $text = bytes($item);
                return { refusal => { ok => 0, kind => 'invalidAssignment', message => "$group:$name cannot move the file" } }
                    if @items > 1 or $text =~ m{/} or $text eq '.' or $text eq '..' or $text eq '';
                $newName = $text;
            }
        }
        my $role = $isEntry ? 'entries' : 'content';
        my $writer = $writers{$role} //= do {
            my $made = Image::ExifTool->new;
            $made->Options(Charset => 'UTF8');
            $made;
        };
        my %before = map { $_ => 1 } keys %{$$writer{NEW_VALUE} || {}};
        for my $value (@items ? map { bytes($_) } @items : (undef)) {
            my ($count, $warning) = $writer->SetNewValue($tag, $value, Shift => 0, Protected => 1);
            push @warnings, outBytes($warning) if $warning;
            $accepted{$role} = 1 if $count;
        }
        # What the library made of the name: one of the file's own entries only where one was asked for.
        for my $key (grep { !$before{$_} } keys %{$$writer{NEW_VALUE} || {}}) {
            my $tagInfo = $$writer{NEW_VALUE}{$key}{TagInfo};
            my $isFileEntry = ($writer->GetGroup($tagInfo, 0) // '') eq 'File';
            next if $isFileEntry ? ($isEntry and $fileEntries{lc $$tagInfo{Name}}) : !$isEntry;
            return { refusal => { ok => 0, kind => 'invalidAssignment', message => "$group:$name cannot be written" } };
        }
    }
    return { refusal => { ok => 0, kind => 'writeFailed',
                          message => (@warnings ? join("\n", @warnings) : 'Nothing to write') } }
        unless %accepted;
    return { writers => \%writers, accepted => \%accepted, warnings => \@warnings, newName => $newName };
}

# The last assignments written and the writers they made, kept from one request to the next.
my %lastWrite;

# One file's write. When its assignments are the last ones written, it reuses their writers, as the
# library allows: the values of an edit of many files are then set once for all of them.
sub writeOne {
    my ($request, $last) = @_;
    $last //= \%lastWrite;
    my $file = bytes($$request{file});
    my $failure = fileFailure($file);
    return { ok => 0, %$failure } if $failure;
    my $assignments = $$request{assignments};
    die { kind => 'request', message => 'no assignments' } unless ref $assignments eq 'ARRAY';

    my $key = $assignmentsKey->encode($assignments);
    if (($$last{key} // '') ne $key) {
        %$last = ();
        $$last{prepared} = preparedWriters($assignments);
        $$last{key} = $key;
    }
    my $prepared = $$last{prepared};
    return $$prepared{refusal} if $$prepared{refusal};
    my ($writers, $accepted, $newName) = @$prepared{qw(writers accepted newName)};
    my @warnings = @{$$prepared{warnings}};

    # Through a link, the file it leads to is written; a new name is the link's own.
    my $target = -l $file ? Cwd::realpath($file) : $file;
    return { ok => 0, kind => 'notFound', message => "$!" } unless defined $target;
    my @origin = Time::HiRes::stat($target);
    return { ok => 0, kind => 'notFound', message => "$!" } unless @origin;
    # A link swapped in, another file put in the path's place or a save by another program since the file
    # was read or last written by us: its values would go to a file nobody read.
    my $expected = bytes($$request{identity});
    return { ok => 0, kind => 'writeFailed', message => 'The file was changed by another program since it was '
        . 'read; it keeps what that program saved' } if defined $expected and $expected ne identity(@origin);
    if (my $refusal = SafeReplacement::writeRefusal($target, \@origin)) {
        return { ok => 0, kind => 'writeFailed', message => $refusal };
    }
    if (defined $newName) {
        my @there = lstat(SafeReplacement::folderOf($file) . "/$newName");
        return { ok => 0, kind => 'writeFailed', message => "A file named $newName already exists" }
            if @there and !SafeReplacement::sameFile(\@there, [lstat($file)]);
    }

    my @written = @origin;
    my $changed = $$accepted{content}
        ? writeContent($$writers{content}, $target, \@origin, \@warnings, \@written) : 0;
    if ($$accepted{entries}) {
        my $entries = $$writers{entries};
        my $result = $entries->WriteInfo($file);
        my @errors = messages($entries, \@warnings);
        unless ($result) {
            my @said = @errors ? @errors : @warnings ? @warnings : ('The file was not renamed');
            unshift @said, "The tags were written, but the file's name or dates were not set" if $changed;
            return { ok => 0, kind => 'writeFailed', message => join("\n", @said), warnings => \@warnings };
        }
        $changed ||= $result == 1;
    }
    # The file as this write left it, which the next write of it expects; unless another program has put a
    # file in its place since, which that write then finds.
    my @now = Time::HiRes::stat(defined $newName ? SafeReplacement::folderOf($file) . "/$newName" : $file);
    @written = @now if @now and $now[0] == $written[0] and $now[1] == $written[1];
    return { ok => 1, changed => $changed ? 1 : 0, warnings => \@warnings, identity => identity(@written) };
}

sub opWrite {
    my ($request) = @_;
    ServerPool::loadWriting();
    return writeOne($request) unless exists $$request{files};
    my $files = $$request{files};
    die { kind => 'request', message => 'no file list' } unless ref $files eq 'ARRAY';
    for my $index (0 .. $#$files) {
        my $answer = eval {
            die { kind => 'request', message => 'a file entry is not an object' } unless ref $$files[$index] eq 'HASH';
            writeOne($$files[$index]);
        } || failureAnswer($@);
        writeFrame('{"file":' . $index . ',' . substr($encoder->encode($answer), 1));
    }
    return { ok => 1 };
}

sub opClean {
    my ($request) = @_;
    ServerPool::loadWriting();
    my $file = bytes($$request{file});
    die { kind => 'request', message => 'no file' } unless defined $file and length $file;
    my $target = -l $file ? Cwd::realpath($file) : $file;
    return { ok => 1, removed => SafeReplacement::removeAbandoned(SafeReplacement::folderOf($target // $file)) };
}

sub opExport {
    my ($request) = @_;
    my $file = bytes($$request{file});
    my $type = $$request{type} // '';
    my $tags = $sidecarTags{$type};
    die { kind => 'request', message => "no sidecar type $type" } unless $tags;
    my $failure = fileFailure($file);
    return { ok => 0, %$failure } if $failure;

    my $exporter = Image::ExifTool->new;
    $exporter->Options(Charset => 'UTF8');
    my @setTags = @$tags;
    push @setTags, $sidecarForced{$type} if $sidecarForced{$type};
    my $info = $exporter->SetNewValuesFromFile($file, @setTags);
    my @messages = map { outBytes($$info{$_}) } grep { /^(Error|Warning)\b/ } sort keys %$info;
    my $set = grep { !/^(Error|Warning)\b/ } keys %$info;
    return { ok => 0, kind => 'unreadable', message => join("\n", @messages) } if $$info{Error} and !$set;
    return { ok => 0, kind => 'missing', message => 'No writable tags set from the file' } unless $set;

    my $content = '';
    my $result = $exporter->WriteInfo(undef, \$content, uc $type);
    my $errors = $exporter->GetInfo('Error');
    push @messages, map { outBytes($_) } values %$errors;
    if (!$result or !length $content) {
        my $missing = !length($content) || grep { /Nothing to write|No ICC|No writable tags/ } @messages;
        return { ok => 0, kind => $missing ? 'missing' : 'writeFailed', message => join("\n", @messages) };
    }
    return { ok => 1, content => base64($content), warnings => \@messages };
}

my %operations = (
    hello  => sub { { ok => 1, server => 'ledgerine-engine', protocol => $protocol,
                      version => "$Image::ExifTool::VERSION", pid => $$ } },
    read   => \&opRead,
    write  => \&opWrite,
    export => sub { my ($request) = @_; within($$request{limit}, undef, sub { opExport($request) }) },
    list   => sub { my ($request) = @_; within($$request{limit}, undef, sub { opList($request) }) },
    clean  => \&opClean,
);

# A failed request's answer: the failure's kind and its words, which say what happened but not where.
sub failureAnswer {
    my ($error) = @_;
    return { ok => 0, %$error } if ref $error eq 'HASH';
    # Where it happened is for the debug log; the answer keeps what happened.
    print STDERR "$error";
    (my $message = "$error") =~ s/^(.*) at .+? line \d+(?:, <[^>]*> (?:line|chunk) \d+)?\.?$/$1/mg;
    $message =~ s/\s+\z//;
    return { ok => 0, kind => 'engine', message => outBytes($message) };
}

sub answerTo {
    my ($text) = @_;
    return eval {
        my $request = $decoder->decode($text);
        die { kind => 'request', message => 'a request is not an object' } unless ref $request eq 'HASH';
        my $operation = $operations{$$request{op} // ''};
        die { kind => 'request', message => 'unknown operation' } unless $operation;
        $operation->($request);
    } || failureAnswer($@);
}

ServerPool::startOthers($answers);
my %serving = (answers => $answers, readRequest => \&readRequest, answer => sub { writeAnswer(answerTo($_[0])) });
while (1) {
    ServerPool::waitForRequest(%serving);
    my $text = readRequest();
    last unless defined $text;
    writeAnswer(answerTo($text));
}
ServerPool::endNow();
