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
#       -> {"ok": 1, "server": "ledgerine-engine", "protocol": P, "version": V}
#   {"op": "read", "binary": 0|1, "composite": 0|1, "unknown": 0|1, "files": [F, ...]}
#       -> {"ok": 1, "files": [...]}, one entry a file in the order asked: {"tags": [[group, name, table,
#          description, printed value, raw value when it differs], ...], "errors": [...], "warnings": [...]},
#          or {"failure": {"kind": K, "message": M}} for a file that could not be read at all
#   {"op": "write", "file": F, "assignments": [{"group": G or "", "name": N, "raw": 0|1,
#    "values": [V, ...] or null to delete}, ...]}
#       -> {"ok": 1, "changed": 0|1, "warnings": [...]}
#   {"op": "export", "type": "exif"|"mie"|"exv"|"icc"|"vrd", "file": F}
#       -> {"ok": 1, "content": base64 bytes, "warnings": [...]}
# A request that fails is answered {"ok": 0, "kind": K, "message": M}.
use strict;
use warnings;

use Image::ExifTool;
use JSON::XS;
use POSIX ();

our $protocol = 1;

# What the library prints on its own goes to the error stream: the answer stream carries frames only.
open(my $answers, '>&', \*STDOUT) or die "cannot keep the answer stream: $!\n";
binmode($answers);
open(STDOUT, '>&', \*STDERR) or die "cannot redirect the standard output: $!\n";
binmode(STDIN);
$| = 1;

# The server ends with the program it serves: its input ends when the client goes, and a client that
# dies during a long request is noticed by its parent changing.
my $parent = getppid();
$SIG{ALRM} = sub {
    POSIX::_exit(0) if getppid() != $parent;
    alarm 1;
};
$SIG{PIPE} = 'IGNORE';
alarm 1;

# Loaded now, while the client starts, rather than at the first photo.
require Image::ExifTool::Exif;
require Image::ExifTool::GPS;
require Image::ExifTool::IPTC;
require Image::ExifTool::XMP;
require Image::ExifTool::Photoshop;
require Image::ExifTool::MakerNotes;

my $decoder = JSON::XS->new->allow_nonref(0)->max_depth(16);
my $encoder = JSON::XS->new->ascii->allow_nonref;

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
    my ($length) = @_;
    my $data = '';
    while (length($data) < $length) {
        my $count = sysread(STDIN, $data, $length - length($data), length($data));
        if (!defined $count) {
            next if $!{EINTR};
            return undef;
        }
        return undef if $count == 0;
    }
    return $data;
}

sub readRequest {
    my $header = '';
    while (1) {
        my $byte;
        my $count = sysread(STDIN, $byte, 1);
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
    return readFully($header + 0);
}

sub writeAnswer {
    my ($answer) = @_;
    my $body = $encoder->encode($answer);
    my $frame = length($body) . "\n" . $body;
    while (length $frame) {
        my $written = syswrite($answers, $frame);
        if (!defined $written) {
            next if $!{EINTR};
            POSIX::_exit(0);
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
sub buildStoredImages {
    my ($self) = @_;
    my $table = Image::ExifTool::GetTagTable('Image::ExifTool::Composite');
    my $default = ($$table{GROUPS} || {})->{0} // 'Composite';
    my @derived = grep {
        ref $$table{$_} eq 'HASH' and $$table{$_}{Name}
            and ((($$table{$_}{Groups} || {})->{0}) // $default) eq 'Composite'
    } keys %$table;
    my %derived;
    @derived{@derived} = delete @$table{@derived};
    my $built = eval { $buildAllComposites->($self); 1 };
    my $error = $@;
    @$table{keys %derived} = values %derived;
    die $error unless $built;
}

sub readOne {
    my ($file, $request) = @_;
    my $failure = fileFailure($file);
    return { failure => $failure } if $failure;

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
    return { tags => \@tags, errors => \@errors, warnings => \@warnings };
}

sub opRead {
    my ($request) = @_;
    my $files = $$request{files};
    die { kind => 'request', message => 'no file list' } unless ref $files eq 'ARRAY';
    return { ok => 1, files => [map { readOne(bytes($_), $request) } @$files] };
}

sub plainName {
    my ($name) = @_;
    return defined $name && length($name) <= 128 && $name =~ /^[A-Za-z0-9_][A-Za-z0-9_-]*$/ && lc($name) ne 'all';
}

sub opWrite {
    my ($request) = @_;
    my $file = bytes($$request{file});
    my $failure = fileFailure($file);
    return { ok => 0, %$failure } if $failure;
    my $assignments = $$request{assignments};
    die { kind => 'request', message => 'no assignments' } unless ref $assignments eq 'ARRAY';

    my $writer = Image::ExifTool->new;
    $writer->Options(Charset => 'UTF8');
    my (@warnings, $accepted);
    for my $assignment (@$assignments) {
        die { kind => 'request', message => 'an assignment is not an object' } unless ref $assignment eq 'HASH';
        my ($group, $name) = (bytes($$assignment{group} // ''), bytes($$assignment{name}));
        unless ((length($group) == 0 or plainName($group)) and plainName($name)) {
            return { ok => 0, kind => 'invalidAssignment', message => "$group:$name" };
        }
        # Writing these moves or links the file, or reads another one, instead of storing a value.
        if ($fileActions{lc $name}) {
            return { ok => 0, kind => 'invalidAssignment', message => "$group:$name cannot be written" };
        }
        my $tag = ($group eq '' ? '' : "$group:") . $name . ($$assignment{raw} ? '#' : '');
        my $values = $$assignment{values};
        my @items = defined $values ? (ref $values eq 'ARRAY' ? @$values : ($values)) : ();
        if (lc($name) eq 'filename' and ($group eq '' or $group =~ /^(File|System)$/i)) {
            for my $item (@items) {
                my $text = bytes($item);
                return { ok => 0, kind => 'invalidAssignment', message => "$group:$name cannot move the file" }
                    if $text =~ m{/} or $text eq '.' or $text eq '..' or $text eq '';
            }
            return { ok => 0, kind => 'invalidAssignment', message => "$group:$name cannot be removed" } unless @items;
        }
        my @calls = @items ? map { bytes($_) } @items : (undef);
        for my $value (@calls) {
            my ($count, $warning) = $writer->SetNewValue($tag, $value, Shift => 0, Protected => 1);
            push @warnings, outBytes($warning) if $warning;
            $accepted = 1 if $count;
        }
    }
    return { ok => 0, kind => 'writeFailed', message => (@warnings ? join("\n", @warnings) : 'Nothing to write') }
        unless $accepted;

    my $result = $writer->WriteInfo($file);
    my $info = $writer->GetInfo('Error', 'Warning');
    my @errors;
    for my $key (sort keys %$info) {
        my $text = outBytes($$info{$key});
        if ($key =~ /^Error/) { push @errors, $text } else { push @warnings, $text }
    }
    return { ok => 0, kind => 'writeFailed', message => join("\n", @errors ? @errors : ('The file was not written')),
        warnings => \@warnings } unless $result;
    return { ok => 1, changed => $result == 1 ? 1 : 0, warnings => \@warnings };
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
                      version => "$Image::ExifTool::VERSION" } },
    read   => \&opRead,
    write  => \&opWrite,
    export => \&opExport,
);

while (defined(my $text = readRequest())) {
    my $answer = eval {
        my $request = $decoder->decode($text);
        die { kind => 'request', message => 'a request is not an object' } unless ref $request eq 'HASH';
        my $operation = $operations{$$request{op} // ''};
        die { kind => 'request', message => 'unknown operation' } unless $operation;
        $operation->($request);
    };
    unless ($answer) {
        my $error = $@;
        $answer = ref $error eq 'HASH' ? { ok => 0, %$error }
            : { ok => 0, kind => 'engine', message => outBytes("$error") };
    }
    writeAnswer($answer);
}
POSIX::_exit(0);
